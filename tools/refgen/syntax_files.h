#pragma once
// Syntax colouring of .ov files for other editors, from the catalogue: a
// KSyntaxHighlighting definition (Kate, KWrite, Qt Creator) and a Vim
// syntax file.
#include <string>
#include <vector>

#include "reference_model.h"

std::string WriteKSyntaxDefinition(const std::vector<ReferenceCommand>& reference);
std::string WriteVimSyntax(const std::vector<ReferenceCommand>& reference);
// Makes Vim call *.ov files "orvandel".
std::string WriteVimFileTypeDetection();

// The words an editor can treat as keywords: letters, digits and "_" only.
std::vector<std::string> KeywordWords(const std::vector<std::string>& words);
