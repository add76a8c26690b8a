#pragma once
#include <span>
#include <vector>

// The declarations are the contract with the help and the receipts, kept as agreed.
// clang-format off
namespace fees {

enum class Window { Multisite, Sprainentry };

// An insured fee of a visit record as a statement lists it (the receipt's itemized statement).
struct InsuredFee {
    const char* table; // UTF-8 table name, one of tables::schema's table names (fee or extra-fee table)
    const char* field; // the column holding the amount
    const char* name;  // the line's Japanese name on a statement
};
// In statement order; every currency field of the fee/extra-fee tables that the calculation adds into
// the insured total, and nothing else.
std::span<const InsuredFee> insuredFees();

// One explained rule of a button: the readable form of a descriptor row.
struct ButtonRule {
    const char* button;                 // designed control name, e.g. "Button73"
    const char* caption;                // the button's caption as the window shows it
    std::vector<const char*> charges;   // fee-table fields it writes, as "field ← price-list field" texts or plain field names
    std::vector<const char*> withdraws; // fields it empties / fees it takes back (exclusions)
    std::vector<const char*> conditions;// Japanese sentences: when it charges, when it does nothing (guards)
};

// A button family (a group as the help shows it): every fee button of a window is in exactly one group.
struct ButtonGroup {
    const char* id;    // stable ASCII id, e.g. "injury", "aftercare"; used as an anchor by the help
    const char* title; // Japanese heading
    std::vector<ButtonRule> rules;
};
std::vector<ButtonGroup> buttonGroups(Window window);

// sprainentry's onset-order checks, as the window applies them.
struct OnsetCheck {
    const char* button;    // designed control name that runs the check
    const char* condition; // Japanese sentence: which combination of sites/fees it detects
    const char* note;      // the note text written into the memo, byte for byte as the window writes it
};
std::span<const OnsetCheck> onsetChecks();

} // namespace fees
// clang-format on
