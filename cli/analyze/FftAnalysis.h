// The spectra the measurements are read from, all through FFTW: the windowed spectrum of a
// steady signal, and the transfer function and group delay of an impulse response.
#pragma once

#include <complex>
#include <vector>

namespace analyze {

// The one-sided spectrum of `signal` under a four-term Blackman-Harris window (sidelobes near
// -92 dB), scaled so that a sine of amplitude A centred on a bin reads A in that bin. With a
// sine that completes a whole number of periods in the signal, all of its energy lies in the
// bin and the three either side of it, and none leaks further.
class WindowedSpectrum
{
public:
  explicit WindowedSpectrum(const std::vector<double>& signal);

  size_t Bins() const { return mAmplitude.size(); }
  double Amplitude(size_t bin) const { return mAmplitude[bin]; }
  // The amplitude of a sine on `bin`, from all of the energy its window lobe holds.
  double ToneAmplitude(size_t bin) const;
  // The power, in sine-amplitude squared, of everything in bins [first, last).
  double BandPower(size_t first, size_t last) const;

  static constexpr int kLobe = 3; // bins either side of a centred tone holding its energy

private:
  std::vector<double> mAmplitude;
  std::vector<double> mPower; // |X|^2 in units of A^2 for a centred tone
};

// H at every bin 0..N/2 of an impulse response of N samples (no window: the response has died
// away within it), and the group delay in samples at those bins, from FFT(n h) / FFT(h), which
// needs no phase unwrapping.
struct TransferFunction
{
  std::vector<std::complex<double>> response;
  std::vector<double> groupDelay;
};
TransferFunction Transfer(const std::vector<double>& impulseResponse);

} // namespace analyze
