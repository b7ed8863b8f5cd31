#include "common/stop.h"

namespace common {

std::string stop_text(int stop_code) {
  switch (stop_code) {
    case kStopNormalEnd:
    case kStopBadInput:
    case kStopNoData:
      return std::to_string(stop_code);
    default:
      return {};
  }
}

int exit_status(int stop_code) {
  switch (stop_code) {
    case kStopNormalEnd:
      return 0;
    case kStopBadInput:
      return 2;
    case kStopNoData:
      return 3;
    case kStopPlain:
      return 4;
    case kStopFileFault:
      return 5;
    default:
      return 1;
  }
}

}  // namespace common
