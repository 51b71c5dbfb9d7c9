// Factory 0 called from two host threads at once, as hosts that open sessions in parallel do:
// both calls must give complete, separate instances. Kept apart from the other instance tests so
// that the thread-sanitizer stage builds only the module and this.
#include "ModuleHost.h"

#include <thread>

namespace moduletest {
namespace {

class FactoryThreads : public ModuleHost
{
};

TEST_F(FactoryThreads, TwoConcurrentFactoryCallsMakeTwoCompleteInstances)
{
  const AAX_CreateEffectParametersProc factory = Factory0();
  for (int round = 0; round < 4; ++round)
  {
    AAX_IEffectParameters* made[2] = {};
    std::thread first([&] { made[0] = factory(); });
    std::thread second([&] { made[1] = factory(); });
    first.join();
    second.join();
    std::unique_ptr<AAX_IEffectParameters> a(made[0]);
    std::unique_ptr<AAX_IEffectParameters> b(made[1]);
    ASSERT_TRUE(a && b);
    ASSERT_NE(a.get(), b.get());
    for (AAX_IEffectParameters* effect : {a.get(), b.get()})
    {
      InstanceHost host(0x00010002, kRate);
      host.Attach(effect);
      ASSERT_EQ(effect->Initialize(&host, &host), AAX_SUCCESS);
      int32_t count = 0;
      effect->GetNumberOfParameters(&count);
      EXPECT_EQ(count, 10);
      uint32_t size = 0;
      EXPECT_EQ(effect->GetChunkSize(0x43564C31, &size), AAX_SUCCESS);
      EXPECT_EQ(size, 84u);
    }
  }
}

} // namespace
} // namespace moduletest
