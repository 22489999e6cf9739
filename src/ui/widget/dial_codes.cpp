/*
 * Looks up a region's international calling code in a fixed table compiled into the program.
 * forRegion binary-searches the table by its two-letter key and answers 0 for any region it lacks.
 * regions lists every key in table order. Both rely on kTable staying sorted by byte order of its
 * region strings, which std::lower_bound requires; an entry added out of order can make lookups
 * miss.
 */
#include "widget/dial_codes.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace dial_codes {
namespace {

struct Entry
{
    // Two letters plus a terminating null, so that std::strcmp can compare it with the key.
    char region[3];
    int code;
};

// ITU-T E.164 country calling codes of the regions that have telephone
// numbers of their own, by ISO 3166 region code (sorted). Kept as a table so
// that the program does not load a telephone-number library at start-up;
// the tests check it against libphonenumber.
constexpr Entry kTable[] = {
    {"AC", 247}, {"AD", 376}, {"AE", 971}, {"AF", 93},  {"AG", 1},   {"AI", 1},   {"AL", 355},
    {"AM", 374}, {"AO", 244}, {"AR", 54},  {"AS", 1},   {"AT", 43},  {"AU", 61},  {"AW", 297},
    {"AX", 358}, {"AZ", 994}, {"BA", 387}, {"BB", 1},   {"BD", 880}, {"BE", 32},  {"BF", 226},
    {"BG", 359}, {"BH", 973}, {"BI", 257}, {"BJ", 229}, {"BL", 590}, {"BM", 1},   {"BN", 673},
    {"BO", 591}, {"BQ", 599}, {"BR", 55},  {"BS", 1},   {"BT", 975}, {"BW", 267}, {"BY", 375},
    {"BZ", 501}, {"CA", 1},   {"CC", 61},  {"CD", 243}, {"CF", 236}, {"CG", 242}, {"CH", 41},
    {"CI", 225}, {"CK", 682}, {"CL", 56},  {"CM", 237}, {"CN", 86},  {"CO", 57},  {"CR", 506},
    {"CU", 53},  {"CV", 238}, {"CW", 599}, {"CX", 61},  {"CY", 357}, {"CZ", 420}, {"DE", 49},
    {"DJ", 253}, {"DK", 45},  {"DM", 1},   {"DO", 1},   {"DZ", 213}, {"EC", 593}, {"EE", 372},
    {"EG", 20},  {"EH", 212}, {"ER", 291}, {"ES", 34},  {"ET", 251}, {"FI", 358}, {"FJ", 679},
    {"FK", 500}, {"FM", 691}, {"FO", 298}, {"FR", 33},  {"GA", 241}, {"GB", 44},  {"GD", 1},
    {"GE", 995}, {"GF", 594}, {"GG", 44},  {"GH", 233}, {"GI", 350}, {"GL", 299}, {"GM", 220},
    {"GN", 224}, {"GP", 590}, {"GQ", 240}, {"GR", 30},  {"GT", 502}, {"GU", 1},   {"GW", 245},
    {"GY", 592}, {"HK", 852}, {"HN", 504}, {"HR", 385}, {"HT", 509}, {"HU", 36},  {"ID", 62},
    {"IE", 353}, {"IL", 972}, {"IM", 44},  {"IN", 91},  {"IO", 246}, {"IQ", 964}, {"IR", 98},
    {"IS", 354}, {"IT", 39},  {"JE", 44},  {"JM", 1},   {"JO", 962}, {"JP", 81},  {"KE", 254},
    {"KG", 996}, {"KH", 855}, {"KI", 686}, {"KM", 269}, {"KN", 1},   {"KP", 850}, {"KR", 82},
    {"KW", 965}, {"KY", 1},   {"KZ", 7},   {"LA", 856}, {"LB", 961}, {"LC", 1},   {"LI", 423},
    {"LK", 94},  {"LR", 231}, {"LS", 266}, {"LT", 370}, {"LU", 352}, {"LV", 371}, {"LY", 218},
    {"MA", 212}, {"MC", 377}, {"MD", 373}, {"ME", 382}, {"MF", 590}, {"MG", 261}, {"MH", 692},
    {"MK", 389}, {"ML", 223}, {"MM", 95},  {"MN", 976}, {"MO", 853}, {"MP", 1},   {"MQ", 596},
    {"MR", 222}, {"MS", 1},   {"MT", 356}, {"MU", 230}, {"MV", 960}, {"MW", 265}, {"MX", 52},
    {"MY", 60},  {"MZ", 258}, {"NA", 264}, {"NC", 687}, {"NE", 227}, {"NF", 672}, {"NG", 234},
    {"NI", 505}, {"NL", 31},  {"NO", 47},  {"NP", 977}, {"NR", 674}, {"NU", 683}, {"NZ", 64},
    {"OM", 968}, {"PA", 507}, {"PE", 51},  {"PF", 689}, {"PG", 675}, {"PH", 63},  {"PK", 92},
    {"PL", 48},  {"PM", 508}, {"PR", 1},   {"PS", 970}, {"PT", 351}, {"PW", 680}, {"PY", 595},
    {"QA", 974}, {"RE", 262}, {"RO", 40},  {"RS", 381}, {"RU", 7},   {"RW", 250}, {"SA", 966},
    {"SB", 677}, {"SC", 248}, {"SD", 249}, {"SE", 46},  {"SG", 65},  {"SH", 290}, {"SI", 386},
    {"SJ", 47},  {"SK", 421}, {"SL", 232}, {"SM", 378}, {"SN", 221}, {"SO", 252}, {"SR", 597},
    {"SS", 211}, {"ST", 239}, {"SV", 503}, {"SX", 1},   {"SY", 963}, {"SZ", 268}, {"TA", 290},
    {"TC", 1},   {"TD", 235}, {"TG", 228}, {"TH", 66},  {"TJ", 992}, {"TK", 690}, {"TL", 670},
    {"TM", 993}, {"TN", 216}, {"TO", 676}, {"TR", 90},  {"TT", 1},   {"TV", 688}, {"TW", 886},
    {"TZ", 255}, {"UA", 380}, {"UG", 256}, {"US", 1},   {"UY", 598}, {"UZ", 998}, {"VA", 39},
    {"VC", 1},   {"VE", 58},  {"VG", 1},   {"VI", 1},   {"VN", 84},  {"VU", 678}, {"WF", 681},
    {"WS", 685}, {"XK", 383}, {"YE", 967}, {"YT", 262}, {"ZA", 27},  {"ZM", 260}, {"ZW", 263},
};

} // namespace

int forRegion(const QString &region)
{
    // Any other length, the empty string included, gives 0, the same answer as an unknown region.
    if (region.size() != 2)
        return 0;
    // QChar::toLatin1 gives 0 for a character outside Latin-1, which ends the key early so it
    // cannot match. The comparison is case-sensitive, so "at" misses the uppercase "AT" entry and
    // returns 0.
    const char wanted[3] = {char(region.at(0).toLatin1()), char(region.at(1).toLatin1()), 0};
    // The comparator orders an entry before the key by std::strcmp, matching the table's sort. For
    // "AT", lower_bound stops on the first entry not less than "AT", which is the AT entry itself.
    const auto *found = std::lower_bound(
        std::begin(kTable), std::end(kTable), wanted,
        [](const Entry &entry, const char *key) { return std::strcmp(entry.region, key) < 0; });
    // Running off the end, or landing on a different region where the key would sit, means the
    // region is absent, and 0 stands for no code.
    if (found == std::end(kTable) || std::strcmp(found->region, wanted) != 0)
        return 0;
    return found->code;
}

QStringList regions()
{
    // The keys come out in the table's own sorted order, each once, converted from Latin-1.
    QStringList all;
    for (const Entry &entry : kTable)
        all.append(QString::fromLatin1(entry.region));
    return all;
}

} // namespace dial_codes
