// A cascade of recursive stages run over a chunk software-pipelined: in step i, stage k works on
// sample i - k, taking what stage k - 1 produced in the step before.
//
// Run plainly, sample by sample, one sample's trip through the cascade is a chain of dependent
// multiplies, adds, divisions and roundings several times longer than any one stage's feedback
// loop, and the CPU cannot look far enough ahead to overlap the next samples with it. Skewed
// like this, the stages of one step are independent of each other, so the loop runs at the pace
// of the slowest feedback loop instead of the length of the whole chain. Every stage still sees
// its inputs in order, one by one, so every output is the same to the last bit.
//
// `source(j)` gives the first stage its input for sample j and `sink(j, out)` takes the last
// stage's output. A stage is an object with `Process(Lanes)`, or with `Process(int j, Lanes)`
// when it needs to know which sample it works on. The caller owns the tuple of stages, copies
// of its filters: a local whose members are reached only by constant paths is kept in
// registers, where a filter reached through a pointer would store and reload its state on
// every step. Everything here must inline for the same reason, hence the attribute.
#pragma once

#include "Lanes.h"

#include <cstddef>
#include <tuple>
#include <utility>

#define CORVALE_PIPELINE_INLINE __attribute__((always_inline)) inline

namespace pipelined {

template <typename Stage>
CORVALE_PIPELINE_INLINE auto Apply(Stage& stage, int, Lanes in) -> decltype(stage.Process(in))
{
  return stage.Process(in);
}

template <typename Stage>
CORVALE_PIPELINE_INLINE auto Apply(Stage& stage, int sample, Lanes in) -> decltype(stage.Process(sample, in))
{
  return stage.Process(sample, in);
}

template <bool Guarded, size_t k, typename Stages, typename Source, typename Sink, size_t K>
CORVALE_PIPELINE_INLINE void StageStep(int i, int n, Lanes (&carry)[K], Stages& stages, Source& source, Sink& sink)
{
  const int j = i - static_cast<int>(k);
  if (Guarded && (j < 0 || j >= n))
    return;
  Lanes in;
  if constexpr (k == 0)
    in = source(j);
  else
    in = carry[k - 1];
  const Lanes out = Apply(std::get<k>(stages), j, in);
  if constexpr (k + 1 == std::tuple_size_v<Stages>)
    sink(j, out);
  else
    carry[k] = out;
}

// The last stage first, so each stage reads its predecessor's output of the step before.
template <bool Guarded, typename Stages, typename Source, typename Sink, size_t K, size_t... Ks>
CORVALE_PIPELINE_INLINE void Step(std::index_sequence<Ks...>, int i, int n, Lanes (&carry)[K], Stages& stages,
                                  Source& source, Sink& sink)
{
  (StageStep<Guarded, sizeof...(Ks) - 1 - Ks>(i, n, carry, stages, source, sink), ...);
}

} // namespace pipelined

template <typename Source, typename Sink, typename... Stages>
CORVALE_PIPELINE_INLINE void RunPipelined(int n, std::tuple<Stages...>& stages, Source source, Sink sink)
{
  constexpr int count = static_cast<int>(sizeof...(Stages));
  const auto order = std::index_sequence_for<Stages...>();
  Lanes carry[count] = {};
  int i = 0;
  // Filling: the later stages have no sample yet. Draining: the earlier ones have none left.
  for (; i < count - 1 && i < n + count - 1; ++i)
    pipelined::Step<true>(order, i, n, carry, stages, source, sink);
  for (; i < n; ++i)
    pipelined::Step<false>(order, i, n, carry, stages, source, sink);
  for (; i < n + count - 1; ++i)
    pipelined::Step<true>(order, i, n, carry, stages, source, sink);
}

#undef CORVALE_PIPELINE_INLINE
