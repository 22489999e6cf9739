// The dialling codes of the country picker, in a module of their own.
//
// libphonenumber brings protobuf and a dozen Abseil libraries with it; linked
// into the program they would be loaded and relocated at every start, before
// the first window, for a list only the store form shows. The program loads
// this module the first time the list is needed (widget/country_list.cpp).

#include <phonenumbers/phonenumberutil.h>

#include <string>

// The dialling code of a two-letter region code ("AT" gives 43), or 0 for a
// region without telephones of its own or an unknown code.
extern "C" __attribute__((visibility("default"))) int vantro_dial_code(const char *region)
{
    if (!region)
        return 0;
    return i18n::phonenumbers::PhoneNumberUtil::GetInstance()->GetCountryCodeForRegion(
        std::string(region));
}
