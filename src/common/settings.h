// The settings of one run and its layers: values, handed to whatever needs them.
#pragma once

namespace common {

/// Capacity of the record array and the highest layer number of the input.
inline constexpr int kRecordCapacity = 10000;
inline constexpr int kLayerCapacity = 20;

/// The shared settings of a run, with the defaults the run starts from.
struct Settings {
  double graacc = 1.0;     // graacc
  double budwat = 1.0;     // budwat
  double refhed = 1.0;     // refhed
  int n_points = 65536;    // ndat
  double time_step = 0.0;  // tint
  double gamma = 0.0;      // gamma
  double beta = 0.0;       // beta
  int ifinp = 0;           // ifinp
  double bandwidth = 0.0;  // band
  double low_cut = 0.0;    // lowcut
  double high_cut = 0.0;   // highcut
  int ifrag = 0;           // ifrag
};

/// One layer of the ground. A ground is a list of layers, layer 1 at the surface and the last
/// one the half-space (whose thickness is never used); its size is the layer count `nlay`.
struct Layer {
  double thickness = 0.0;      // thickl [m]
  double density = 0.0;        // rho
  double modulus = 0.0;        // gmod, the shear modulus
  double velocity = 0.0;       // vel = sqrt(gmod / rho), the shear-wave velocity [m/s]
  double damping_ratio = 0.0;  // hh

  bool operator==(const Layer&) const = default;
};

}  // namespace common
