#pragma once
// ODBC connection strings: "KEY=value;KEY=value". A value holding a ';',
// a brace or a blank is written in braces with each '}' doubled, so that a
// password such as "a;b}" reaches the driver whole and cannot add keys.
#include <string>
#include <string_view>

// One value as it goes after "KEY=".
std::string OdbcConnectValue(std::string_view value);

// "DSN=<dsn>", then ";UID=<user>" and ";PWD=<password>" for a user and a
// password that are not empty; each value escaped.
std::string BuildDsnConnectString(std::string_view dsn, std::string_view user,
                                  std::string_view password);

// The string with the value of every PWD and PASSWORD key (any case)
// replaced by "***", for logs; the other pairs are kept as written.
std::string MaskConnectStringPasswords(std::string_view text);
