// DPF's own plug-in side (the Plugin base class and its exporter, DPF's utilities), compiled
// into the test that drives the exporter as a format wrapper does, without a wrapper around it.
#include "src/DistrhoPlugin.cpp"

#define DISTRHO_IS_STANDALONE 0
#include "src/DistrhoUtils.cpp"
