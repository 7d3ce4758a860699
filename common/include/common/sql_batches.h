#pragma once
// SQL scripts in batches: a line "GO" (any case, blanks around it allowed)
// ends a batch; a batch is its lines joined with CR LF; what follows the last
// "GO" is the last batch. Lines end with LF, CR LF or a lone CR. Lines have
// no length limit of their own (the script file as a whole is bounded when
// it is read), so a long INSERT is never cut apart. Batches of blanks only
// are left out: there is nothing in them to run.
#include <string>
#include <string_view>
#include <vector>

std::vector<std::string> SplitSqlBatches(std::string_view script);
