#include "FftAnalysis.h"

#include <fftw3.h>

#include <cmath>
#include <mutex>

namespace analyze {

namespace {

// Planning is the one FFTW call that is not safe from several threads; executing a plan is.
std::mutex& PlannerMutex()
{
  static std::mutex mutex;
  return mutex;
}

// A real-to-complex transform of `input`, planned without measuring so that the input is untouched.
std::vector<std::complex<double>> RealTransform(std::vector<double> input)
{
  const int n = static_cast<int>(input.size());
  std::vector<std::complex<double>> output(input.size() / 2 + 1);
  fftw_plan plan;
  {
    std::lock_guard<std::mutex> lock(PlannerMutex());
    plan = fftw_plan_dft_r2c_1d(n, input.data(), reinterpret_cast<fftw_complex*>(output.data()), FFTW_ESTIMATE);
  }
  fftw_execute(plan);
  {
    std::lock_guard<std::mutex> lock(PlannerMutex());
    fftw_destroy_plan(plan);
  }
  return output;
}

} // namespace

WindowedSpectrum::WindowedSpectrum(const std::vector<double>& signal)
{
  // Periodic (DFT-even) window: a tone with whole periods in the frame keeps to its lobe exactly.
  constexpr double a0 = 0.35875, a1 = 0.48829, a2 = 0.14128, a3 = 0.01168;
  const size_t n = signal.size();
  std::vector<double> windowed(n);
  double sum = 0.0;
  double sumSquares = 0.0;
  for (size_t i = 0; i < n; ++i)
  {
    const double phase = 2.0 * M_PI * static_cast<double>(i) / static_cast<double>(n);
    const double w = a0 - a1 * std::cos(phase) + a2 * std::cos(2 * phase) - a3 * std::cos(3 * phase);
    windowed[i] = signal[i] * w;
    sum += w;
    sumSquares += w * w;
  }
  const std::vector<std::complex<double>> x = RealTransform(std::move(windowed));
  mAmplitude.resize(x.size());
  mPower.resize(x.size());
  for (size_t k = 0; k < x.size(); ++k)
  {
    // A tone of amplitude A puts A * sum / 2 into its bin, and A^2 * n * sumSquares / 4 into
    // its lobe in all.
    mAmplitude[k] = 2.0 * std::abs(x[k]) / sum;
    mPower[k] = 4.0 * std::norm(x[k]) / (static_cast<double>(n) * sumSquares);
  }
}

double WindowedSpectrum::BandPower(size_t first, size_t last) const
{
  double power = 0.0;
  for (size_t k = first; k < last && k < mPower.size(); ++k)
    power += mPower[k];
  return power;
}

double WindowedSpectrum::ToneAmplitude(size_t bin) const
{
  const size_t first = bin >= kLobe ? bin - kLobe : 0;
  return std::sqrt(BandPower(first, bin + kLobe + 1));
}

TransferFunction Transfer(const std::vector<double>& impulseResponse)
{
  std::vector<double> ramp(impulseResponse.size());
  for (size_t i = 0; i < ramp.size(); ++i)
    ramp[i] = static_cast<double>(i) * impulseResponse[i];
  TransferFunction result;
  result.response = RealTransform(impulseResponse);
  const std::vector<std::complex<double>> rampResponse = RealTransform(std::move(ramp));
  result.groupDelay.resize(result.response.size());
  for (size_t k = 0; k < result.response.size(); ++k)
    result.groupDelay[k] = std::norm(result.response[k]) > 0.0 ? (rampResponse[k] / result.response[k]).real() : 0.0;
  return result;
}

} // namespace analyze
