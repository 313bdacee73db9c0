// The program: fiskalna START_CODE INI_FILE.
//
// Wires the print server together on the Qt application: the status window with its log, the
// print jobs, the TCP request intake, start-up, the 1000 ms poll timer and the error popup, then
// runs the event loop until "Zakoncz", a close request, SIGINT or SIGTERM asks for the stop,
// which StopSequence carries out in its order; the intake's requests in service end before the
// program does. The next SIGINT or SIGTERM ends the running job at once; a third ends the program
// at once.
#include <QApplication>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "intake/serwerfisk.h"
#include "platform/clock/clock.h"
#include "platform/desktop/headless.h"
#include "platform/desktop/process_start.h"
#include "platform/desktop/qt_main_thread.h"
#include "platform/desktop/qt_message_boxes.h"
#include "platform/desktop/termination_signals.h"
#include "platform/firebird/database.h"
#include "platform/firebird/main_thread_database.h"
#include "platform/secrets/secrets_file.h"
#include "platform/serial/serial_port.h"
#include "platform/text/cp1250.h"
#include "platform/version/version.h"
#include "printer/printer_link.h"
#include "program/stop_sequence.h"
#include "server/drive_c.h"
#include "server/fiskalna_jobs.h"
#include "server/log.h"
#include "server/log_save.h"
#include "server/poll.h"
#include "server/start_up.h"
#include "server/ui/fiskalna.h"
#include "server/ui/terror.h"

namespace {

// Exit statuses besides 0 (ended from the menu or by a close request).
constexpr int kStartUpFailed = 1;  // without a display: start-up stopped at an error
constexpr int kTerminated = 2;     // a wrong start code or no INI file name

// Runs the given work when the scope ends.
class ScopeExit {
 public:
  explicit ScopeExit(std::function<void()> work) : work_(std::move(work)) {}
  ~ScopeExit() { work_(); }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

 private:
  std::function<void()> work_;
};

std::vector<std::string> Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

}  // namespace

int main(int argc, char** argv) {
  // While this is the only thread: descriptors, signals and the locale are process-wide.
  platform::FillClosedStandardDescriptors();
  platform::BlockTerminationSignals();
  platform::IgnoreBrokenPipes();
  platform::KeepNumbersInCLocale();
  platform::ChooseOffscreenWithoutDisplay();
  QApplication app(argc, argv);
  const bool headless = platform::IsHeadless();

  platform::QtMainThread mainThread;
  platform::QtMessageBoxes boxes(mainThread, headless);
  platform::Clock& clock = platform::SystemClock();
  const server::DriveC driveC = server::DriveC::FromEnvironment();

  server::ui::TFiskalna Fiskalna(boxes, driveC.Map(server::kLogFile), clock, headless);
  // A save that fails while writing is shown as the menu's save shows it; the view keeps its lines.
  server::Log log(
      Fiskalna.Memo(), mainThread, [&Fiskalna] { Fiskalna.SaveLog(); }, false,
      [&boxes](const std::string& error) { boxes.ShowError(error); });
  const auto logLine = [&log](const std::string& line) { log.Line(line); };
  // A text that finds the most boxes open reaches fisk.log at once instead of a window.
  boxes.KeepTextsIn([&log](const std::string& text) { log.Urgent(text); },
                    platform::Utf8ToCp1250(driveC.Map(server::kLogFile).string()));

  server::ProgramState state;
  // The pauses and printer waits of the print jobs: the stop that ends the running job at once
  // cuts them short.
  platform::InterruptibleClock jobClock;
  // The printer link's port state, used by the holder of the print-busy guard only.
  const auto printerPort = platform::MakeTtySerialPort();
  printer::PrinterLink printerLink(*printerPort, jobClock, boxes);
  server::ui::Terror error(mainThread, headless);
  Fiskalna.SetErrorPopup(&error);
  server::FiskalnaJobs jobs(state, printerLink, log, jobClock, error, boxes);
  server::Poll poll(state, {Fiskalna, boxes, clock, jobs, logLine});

  // The TCP intake's connection threads run the fiscal receipt themselves; its database work
  // reaches the main connection POS1 through the main thread, which owns it.
  const auto mainConnection = [&state]() -> platform::db::Database& {
    if (!state.POS1) throw std::logic_error("the main connection is not made");
    return *state.POS1;
  };
  platform::db::MainThreadDatabase pos1OnMainThread(mainThread, mainConnection);
  server::FiskalnaJobs intakeJobs(state, printerLink, log, jobClock, error, boxes, {},
                                  &pos1OnMainThread);
  // Read once by the intake when start-up opens it, on the main thread, after POS1 is made; POS1
  // keeps its name and parameters from then on.
  const auto mainConnectionParams = [&mainConnection] { return mainConnection().Params(); };
  const auto logAlways = [&log](const std::string& line) { log.Always(line); };
  const auto logUrgent = [&log](const std::string& line) { log.Urgent(line); };
  // A receipt of a request that failed is said in the error box, which the connection thread does
  // not wait for: its connection and slot are freed at once.
  const auto sayError = [&mainThread, &boxes](const std::string& text) {
    mainThread.Post([&boxes, text] { boxes.ShowError(text); });
  };
  // Its server stays closed until start-up opens it.
  intake::Tserwerfiskf serwerfiskf({state.settings, state.counters, logLine, logUrgent, clock,
                                    intakeJobs, mainConnectionParams,
                                    &platform::db::NewFirebirdDatabase, sayError});
  QTimer Tdruk;
  Tdruk.setInterval(1000);
  QObject::connect(&Tdruk, &QTimer::timeout, [&poll] { poll.TdrukTimer(); });

  program::StopSequence stop(
      state.counters.stopRequested,
      {[&Tdruk] { Tdruk.stop(); }, [&serwerfiskf] { serwerfiskf.StopTakingConnections(); },
       [&Fiskalna] { Fiskalna.RemoveTrayIcon(); }, [] { QCoreApplication::processEvents(); },
       [] { QCoreApplication::quit(); },
       // Requests in service hand work to the main thread, which must go on carrying it out while
       // they end (quitting the loop first also ended the error popup's wait, if a request was in
       // it).
       [&mainThread, &serwerfiskf] {
         mainThread.RunServing([&serwerfiskf] { serwerfiskf.Close(); });
       }});
  // Made once start-up has run; it outlives the step after the event loop, so that a further stop
  // signal still ends the running job, or the program, while the requests in service end.
  std::optional<platform::TerminationSignalWatcher> signalWatcher;
  const ScopeExit endRequestsOnReturn([&stop] { stop.AfterEventLoop(); });
  // "Zakoncz" and a close request count as the first stop: a signal after them is the second.
  Fiskalna.SetStopRequestHandler([&stop, &signalWatcher] {
    if (signalWatcher) signalWatcher->NoteStopBegun();
    stop.Request();
  });

  bool terminationRequested = false;
  bool startUpFailed = false;
  const server::StartUpInput input{Arguments(argc, argv), std::filesystem::current_path(),
                                   platform::ReadSecretsFile(platform::SecretsFilePath()),
                                   platform::FileVersionText(), printer::PrinterCaption};
  server::StartUpServices services{boxes,
                                   Fiskalna,
                                   logAlways,
                                   serwerfiskf,
                                   [&terminationRequested] { terminationRequested = true; },
                                   [&Tdruk] { Tdruk.start(); },
                                   &platform::db::NewFirebirdDatabase,
                                   [&log](bool enabled) { log.SetEnabled(enabled); }};
  try {
    server::FormCreate(input, services, state);
  } catch (const std::exception& e) {
    boxes.ShowError(e.what());
    startUpFailed = true;
  }
  log.SetEnabled(state.settings.LogEnabled);

  if (terminationRequested) {
    // The boxes that start-up showed (a wrong INI file name, missing keys, a failed connection)
    // hold nothing up, so the program would end before anyone could read them: with a display it
    // ends once they are closed, or at a stop signal. Meanwhile no job and no request starts.
    Tdruk.stop();
    serwerfiskf.StopTakingConnections();
    const platform::TerminationSignalWatcher endTheWait(
        {[] {
           QMetaObject::invokeMethod(
               qApp, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
         },
         {}});
    boxes.WaitUntilClosed();
    return kTerminated;
  }
  // Nobody could see or close the window that a failed start-up leaves; the error is on
  // standard error already.
  if (startUpFailed && headless) return kStartUpFailed;
  // SIGINT and SIGTERM: no job starts from the moment one comes, even while a job holds the main
  // thread; the rest of the stop runs on the main thread once it is free (a signal that came
  // during start-up is taken as soon as the watcher starts, and carried out by the event loop).
  // The second ends the running job at once: its pauses and printer waits return, a receipt not
  // yet ended is cancelled and queued again, and the stop goes on to its end. A third ends the
  // program at once.
  signalWatcher.emplace(platform::TerminationSignalWatcher::Handlers{
      [&stop, &Fiskalna] {
        stop.MarkRequested();
        QMetaObject::invokeMethod(
            &Fiskalna, [&Fiskalna] { Fiskalna.Zakoncz1Click(); }, Qt::QueuedConnection);
      },
      [&jobClock] { jobClock.Interrupt(); }});
  Fiskalna.ShowAtStart();
  return QApplication::exec();
}
