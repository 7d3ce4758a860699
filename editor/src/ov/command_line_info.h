#pragma once
// COrvdlCommandLineInfo: the switches of `ov`, in any order:
//   /r              run the named macro unattended and exit (case matters)
//   /h              no splash window
//   /i              do not initialise the idle-input library
//   /vfile:<path>   preload variables from the file ("vfile" in any case)
//   /var:%NAME=val  set a variable at once ("var" in any case)
// "-" works as well as "/". The first other argument names the macro. An
// argument that starts with "/" but is no switch (a path such as
// "/var/lib/x.ov") names the macro too.
#include <string>
#include <vector>

class COrvdlCommandLineInfo {
  public:
    void ParseParam(const std::string& argument);
    void ParseCommandLine(const std::vector<std::string>& arguments);

    bool run = false;
    bool idleInit = true;
    std::string variablesFile;
    bool hideSplash = false;
    std::string fileName;
    bool showHelp = false;
    bool showVersion = false;
};
