// The editor view made by factory 1: tied to an instance, its size, opening headless in a
// host's view container, a click on a control reaching the host as a gesture, the host taking
// a press for itself, highlight requests, and closing.
#include "ModuleHost.h"

namespace moduletest {
namespace {

// The middle of the mic switch (panel 42, 53 to 72, 113), parameter "Mic Pre", identifier 7.
constexpr float kMicX = 57.0f;
constexpr float kMicY = 83.0f;

std::pair<int, int> ViewSize(const AAX_IEffectGUI& view)
{
  AAX_Point size;
  EXPECT_EQ(view.GetViewSize(&size), AAX_SUCCESS);
  return {static_cast<int>(size.horz), static_cast<int>(size.vert)};
}

class View : public ModuleHost
{
protected:
  void SetUp() override
  {
    ModuleHost::SetUp();
    instance = Instantiate(1);
    view.reset(Factory1()());
    ASSERT_TRUE(view);
    ASSERT_EQ(view->Initialize(instance.effect.get()), AAX_SUCCESS);
  }
  void TearDown() override
  {
    view.reset();
    instance = HostedInstance();
    ModuleHost::TearDown();
  }

  void Click(float x, float y)
  {
    container.view->MouseDown(x, y, AAX_eWindowEvent_LeftButton);
    container.view->MouseUp(x, y, AAX_eWindowEvent_LeftButton);
  }

  HostedInstance instance;
  std::unique_ptr<AAX_IEffectGUI> view;
  RecordingViewContainer container;
};

TEST_F(View, IsTiedOnlyToAnInstanceOfTheModule)
{
  std::unique_ptr<AAX_IEffectGUI> loose(Factory1()());
  AAX_Point size;
  EXPECT_EQ(loose->GetViewSize(&size), -20004) << "a view tied to nothing has no size";
  EXPECT_EQ(loose->Initialize(nullptr), -20004);
  EXPECT_EQ(loose->SetViewContainer(&container), -20004);
  EXPECT_EQ(container.view, nullptr);
}

TEST_F(View, OpensInTheContainerAndClosesWhenItGoes)
{
  EXPECT_EQ(ViewSize(*view), std::make_pair(575, 333));
  ASSERT_EQ(view->SetViewContainer(&container), AAX_SUCCESS);
  ASSERT_NE(container.view, nullptr);
  EXPECT_EQ(ViewSize(*view), std::make_pair(575, 333));
  EXPECT_TRUE(container.view->Tick()) << "the first tick draws the panel";
  EXPECT_FALSE(container.view->Tick());

  ASSERT_EQ(view->SetViewContainer(nullptr), AAX_SUCCESS);
  EXPECT_EQ(container.view, nullptr);
  EXPECT_EQ(container.attachments, 2);
  // Reopening builds the editor anew in the new container.
  RecordingViewContainer again;
  ASSERT_EQ(view->SetViewContainer(&again), AAX_SUCCESS);
  EXPECT_NE(again.view, nullptr);
  EXPECT_EQ(container.view, nullptr);
  ASSERT_EQ(view->SetViewContainer(nullptr), AAX_SUCCESS);
  EXPECT_EQ(again.view, nullptr);
}

// A container that claims an X11 parent but holds no window: nothing opens, and the editor
// opens normally in the next container.
class ParentlessX11Container final : public RecordingViewContainer
{
public:
  int32_t GetType() const override { return AAX_eViewContainer_Type_X11; }
};

TEST_F(View, AnX11ContainerWithoutAWindowOpensNothing)
{
  ParentlessX11Container parentless;
  EXPECT_EQ(view->SetViewContainer(&parentless), -20004);
  EXPECT_EQ(parentless.view, nullptr);
  EXPECT_EQ(parentless.attachments, 0);
  ASSERT_EQ(view->SetViewContainer(&container), AAX_SUCCESS);
  EXPECT_NE(container.view, nullptr);
  EXPECT_TRUE(container.view->Tick());
}

TEST_F(View, AScreenFactorChangeAfterOpeningIsAdoptedAtTheNextTick)
{
  ASSERT_EQ(view->SetViewContainer(&container), AAX_SUCCESS);
  container.view->Tick();
  container.dotsPerInch = 144.0; // the host's window moved to another screen
  container.view->Tick();
  EXPECT_EQ(ViewSize(*view), std::make_pair(862, 499));
  ASSERT_FALSE(container.sizes.empty());
  EXPECT_EQ(container.sizes.back(), std::make_pair(862, 499)) << "the host resizes its window";
}

TEST_F(View, SizeFollowsTheScreenAndTheSizeRememberedInTheChunk)
{
  struct
  {
    double dpi;
    std::pair<int, int> size;
  } cases[] = {{96.0, {575, 333}}, {192.0, {1150, 666}}, {144.0, {575, 333}}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.dpi);
    RecordingViewContainer screen(c.dpi);
    ASSERT_EQ(view->SetViewContainer(&screen), AAX_SUCCESS);
    EXPECT_EQ(ViewSize(*view), c.size) << "the window opens at the whole part of the screen factor";
    ASSERT_EQ(view->SetViewContainer(nullptr), AAX_SUCCESS);
  }

  // A session saved with the editor at twice its size, restored while it is closed.
  std::vector<unsigned char> chunk = instance.Chunk();
  const int32_t width = 575;
  const int32_t height = 333;
  const float scale = 2.0f;
  std::memcpy(chunk.data(), &width, 4);
  std::memcpy(chunk.data() + 4, &height, 4);
  std::memcpy(chunk.data() + 8, &scale, 4);
  AAX_CChunkRecord record(chunk.size());
  record.SetChunkID(0x43564C31);
  record.SetSize(static_cast<int32_t>(chunk.size()));
  std::copy(chunk.begin(), chunk.end(), record.Data());
  ASSERT_EQ(instance.effect->SetChunk(0x43564C31, &record), AAX_SUCCESS);
  EXPECT_EQ(ViewSize(*view), std::make_pair(1150, 666));
  ASSERT_EQ(view->SetViewContainer(&container), AAX_SUCCESS);
  EXPECT_EQ(ViewSize(*view), std::make_pair(1150, 666));
}

TEST_F(View, AClickOnASwitchReachesTheHostAsAGesture)
{
  ASSERT_EQ(view->SetViewContainer(&container), AAX_SUCCESS);
  ASSERT_EQ(instance.Normalized("7"), 0.0);
  Click(kMicX, kMicY);

  ASSERT_EQ(container.offers.size(), 1u);
  EXPECT_EQ(container.offers[0], std::make_pair(std::string("7"), 0u));
  EXPECT_EQ(instance.host->calls, (std::vector<std::string>{"touch 7", "set 7", "release 7"}));
  EXPECT_EQ(instance.Normalized("7"), 1.0);
  EXPECT_EQ(instance.Text("7"), "1");

  // The second click turns it off again; the host's copy follows through its own update.
  Click(kMicX, kMicY);
  EXPECT_EQ(instance.Normalized("7"), 0.0);
}

TEST_F(View, APressTheHostTakesNeverReachesTheControl)
{
  ASSERT_EQ(view->SetViewContainer(&container), AAX_SUCCESS);
  container.takePresses = true;
  container.view->MouseDown(kMicX, kMicY, AAX_eWindowEvent_LeftButton | AAX_eWindowEvent_Control);
  container.view->MouseUp(kMicX, kMicY, AAX_eWindowEvent_LeftButton | AAX_eWindowEvent_Control);
  ASSERT_EQ(container.offers.size(), 1u);
  EXPECT_EQ(container.offers[0], std::make_pair(std::string("7"), 8u)) << "Control is 8 in the host's mask";
  EXPECT_TRUE(instance.host->calls.empty());
  EXPECT_EQ(instance.Normalized("7"), 0.0);
}

TEST_F(View, HighlightNeedsAnOpenEditor)
{
  EXPECT_EQ(view->SetControlHighlightInfo("1", true, 2), -20001);
  ASSERT_EQ(view->SetViewContainer(&container), AAX_SUCCESS);
  EXPECT_EQ(view->SetControlHighlightInfo("1", true, 2), AAX_SUCCESS);
  EXPECT_EQ(view->SetControlHighlightInfo("1", false, 2), AAX_SUCCESS);
  ASSERT_EQ(view->SetViewContainer(nullptr), AAX_SUCCESS);
  EXPECT_EQ(view->SetControlHighlightInfo("1", true, 2), -20001);
}

TEST_F(View, DeletingAnOpenViewClosesTheEditor)
{
  ASSERT_EQ(view->SetViewContainer(&container), AAX_SUCCESS);
  view.reset();
  EXPECT_EQ(container.view, nullptr);
  EXPECT_EQ(module->CanUnloadNow(&acfHost), 1) << "only the instance is left";
}

} // namespace
} // namespace moduletest
