/*
 * Pops the parts newest first, so destruction reverses their creation order.
 */
#include "platform/core/session.h"

namespace kx {

Session::~Session() {
  while (!parts_.empty()) parts_.pop_back();
}

}  // namespace kx
