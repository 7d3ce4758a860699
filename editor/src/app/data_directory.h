#pragma once
// Where the editor finds the files it ships with (Templates.txt, Samples/):
// beside the program in a build tree, in <prefix>/share/orvandel once
// installed (the program then lives in <prefix>/bin).
#include <QString>

QString SuiteDataDirectory();
