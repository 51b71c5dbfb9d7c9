// The software-pipelined cascade must be invisible: whatever the chunk length, including
// chunks shorter than the cascade is deep, each stage sees every sample once and in order, and
// the outputs are the bits a plain sample-by-sample loop gives.

#include "dsp/Biquad.h"
#include "dsp/HighpassNetwork.h"
#include "dsp/Pipelined.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <tuple>
#include <vector>

namespace {

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A stage that needs the sample's index, and records the order in which it saw them.
struct Indexed
{
  const double* gains;
  std::vector<int>* seen;
  Lanes Process(int i, Lanes in)
  {
    seen->push_back(i);
    return RoundToFloat(gains[i] * in);
  }
};

TEST(Pipelined, AnyChunkLengthGivesThePlainLoopsBitsInOrder)
{
  Biquad shelf(kBiquadLowShelf, 110.0 / 48000.0, 0.8, 3.1);
  Biquad band(kBiquadBandpass, 5000.0 / 48000.0, 0.0004, 0.0);
  HighpassNetwork network;
  network.Design(96000.0, 0.4);

  BiquadPair plainShelf, plainBand;
  plainShelf.SetCoefficients(shelf, band);
  plainBand.SetCoefficients(band, shelf);
  HighpassNetworkPair plainNetwork;
  plainNetwork.SetCoefficients(network, network);
  std::vector<int> plainSeen, pipelinedSeen;
  std::tuple<HighpassNetworkPair, Indexed, BiquadPair, BiquadPair> stages = {
    plainNetwork, Indexed{nullptr, &pipelinedSeen}, plainShelf, plainBand};

  std::mt19937 random(3);
  std::uniform_real_distribution<double> noise(-1.0, 1.0);
  // Chunks shorter than, as long as and longer than the four stages, back to back: the
  // states run on from one chunk into the next.
  for (int n : {0, 1, 2, 3, 4, 5, 1, 9, 32, 2, 31, 0, 3})
  {
    SCOPED_TRACE(testing::Message() << "chunk of " << n);
    std::vector<Lanes> in(static_cast<size_t>(n)), plainOut(in.size()), out(in.size());
    std::vector<double> gains(in.size());
    for (int i = 0; i < n; ++i)
    {
      in[static_cast<size_t>(i)] = Lanes(noise(random), 40.0 * noise(random));
      gains[static_cast<size_t>(i)] = 1.0 + noise(random);
    }

    Indexed plainIndexed{gains.data(), &plainSeen};
    for (int i = 0; i < n; ++i)
      plainOut[static_cast<size_t>(i)] =
        plainBand.Process(plainShelf.Process(plainIndexed.Process(i, plainNetwork.Process(in[static_cast<size_t>(i)]))));

    std::get<1>(stages).gains = gains.data();
    std::vector<int> sources, sinks;
    RunPipelined(
      n, stages,
      [&](int i) {
        sources.push_back(i);
        return in[static_cast<size_t>(i)];
      },
      [&](int i, Lanes y) {
        sinks.push_back(i);
        out[static_cast<size_t>(i)] = y;
      });

    std::vector<int> each;
    for (int i = 0; i < n; ++i)
      each.push_back(i);
    EXPECT_EQ(sources, each);
    EXPECT_EQ(sinks, each);
    EXPECT_EQ(pipelinedSeen, plainSeen);
    for (int i = 0; i < n; ++i)
    {
      ASSERT_TRUE(SameBits(out[static_cast<size_t>(i)].Left(), plainOut[static_cast<size_t>(i)].Left())) << i;
      ASSERT_TRUE(SameBits(out[static_cast<size_t>(i)].Right(), plainOut[static_cast<size_t>(i)].Right())) << i;
    }
  }
  // The states the pipeline hands back are the plain loop's.
  EXPECT_TRUE(SameBits(std::get<3>(stages).z1.Right(), plainBand.z1.Right()));
  EXPECT_TRUE(SameBits(std::get<0>(stages).y1.Left(), plainNetwork.y1.Left()));
}

} // namespace
