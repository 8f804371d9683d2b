#pragma once

class QApplication;

namespace vesk {

/// The start-up sequence of the program, run inside an application object:
/// sync hand-over, data module, logon, order engine, main window, message
/// loop, and destruction in reverse order. Returns the exit code.
int runProgram(QApplication &app);

} // namespace vesk
