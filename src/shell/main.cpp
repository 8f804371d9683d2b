// Entry point of the program: hands over to the synchronisation program
// unless "RUN" is on the command line; otherwise opens the database, logs
// the user on and shows the main window.
#include "ShellStartup.h"
#include "VeskApplication.h"

int main(int argc, char *argv[])
{
    vesk::VeskApplication app(argc, argv);
    return vesk::runProgram(app);
}
