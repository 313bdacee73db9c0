#include "intake/serwerfisk.h"

namespace intake {

void Tserwerfiskf::Open(const std::string& localHost) {
  listener_.Listen(localHost, port_, kBacklog);
}

}  // namespace intake
