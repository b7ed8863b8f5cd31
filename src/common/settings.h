// The settings of one run and its layer model: one value, handed to whatever needs it.
#pragma once

#include <vector>

namespace common {

/// Capacity of the record array and of the layer tables.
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
  int n_layers = kLayerCapacity;  // nlay
};

/// The layered ground, layer 1 at the surface and the last layer the half-space. Element
/// j - 1 of each table describes layer j.
struct LayerModel {
  std::vector<double> thickness;      // thickl
  std::vector<double> density;        // rho
  std::vector<double> velocity;       // vel
  std::vector<double> damping_ratio;  // hh
};

}  // namespace common
