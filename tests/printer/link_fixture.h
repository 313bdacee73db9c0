#pragma once

#include <string>
#include <vector>

#include "printer/printer_link.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_message_boxes.h"
#include "tests/fakes/fake_serial_port.h"

namespace printer {

// A link on the fake port, opened, with every frame body and pause recorded in order as
// events: a body as it was framed, or "<pause N>".
struct LinkFixture {
  LinkFixture() {
    clock.on_sleep = [this](int ms) { events.push_back("<pause " + std::to_string(ms) + ">"); };
    port.on_write = [this](const std::string& bytes) {
      if (bytes.size() > 1) events.push_back(BodyOfFrame(bytes));
    };
    link.ConnectPrinter(1);
  }

  static std::string BodyOfFrame(const std::string& frame) {
    return frame.substr(1, frame.rfind('#') - 1);
  }

  fakes::FakeSerialPort port;
  fakes::FakeClock clock;
  fakes::FakeMessageBoxes boxes;
  PrinterLink link{port, clock, boxes};
  std::vector<std::string> events;
};

}  // namespace printer
