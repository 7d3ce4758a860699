// The categories in the order of the command browser.
#include "catalogue/tables.h"

namespace catalogue_data {

// clang-format off
const OV_CATEGORY kCategories[kCategoryCount] = {
    {501, "General functions", 0, 332, 74},
    {519, "Flow control functions", 6, 356, 75},
    {507, "Logic functions", 90, 318, 76},
    {502, "Arithmetic functions", 1, 319, 77},
    {503, "String functions", 2, 320, 78},
    {512, "Drive/Directory functions", 11, 321, 79},
    {508, "File functions", 32, 322, 80},
    {505, "Windows functions", 4, 323, 81},
    {504, "Internet functions", 3, 324, 87},
    {521, "E-mail functions", 18, 393, 82},
    {514, "FTP functions", 30, 325, 88},
    {509, "Date & Time functions", 8, 326, 89},
    {510, "System functions", 9, 327, 90},
    {520, "Trace/Log functions", 122, 372, 91},
    {511, "Send Keys functions", 10, 328, 92},
    {513, "Mouse functions", 17, 317, 93},
    {506, "DDE functions", 5, 329, 94},
    {515, "Printer functions", 28, 330, 95},
    {516, "SQL functions", 81, 331, 96},
    {517, "List functions", 86, 340, 97},
    {522, "Progress functions", 131, 395, 98},
    {523, "Security functions", 132, 401, 361},
    {524, "Indirect variable functions", 134, 417, 380},
    {518, "Logic block templates", 84, 333, 99},
};
// clang-format on

}  // namespace catalogue_data
