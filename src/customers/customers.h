// The customer register (table Customer): the list's searches, the proposed code of a new
// subscriber, deletion, and saving the subscription editor. Windows gather input into the plain
// structs below and show what comes back.
#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "data/database.h"

namespace cabdesk {

// Why the customer list is open: management, or picking a customer for another window.
enum class CustomerPickPurpose {
  kNone,
  kPickCustomerForService,
  kPickCustomerForSettlement,
  kPickCustomerForReport,
};

// One row of Customer as the windows use it.
struct CustomerRow {
  long long r = 0;
  QString code;
  QString name;
  QString family;
  QString tel, tel2, tel3, tel4, tel5;
  QString address;
  QString tarekh_e;
};

// A statement and its binds: what the list shows, and what its printout prints.
struct CustomerQuery {
  QString sql;
  Binds binds;
};

// The whole register ordered by R.
CustomerQuery AllCustomersQuery();

// Which of the six searches gave the list.
enum class CustomerSearchStep { kCode = 1, kName, kFamily, kJoinedName, kTelephone, kAddress };

// How a search's statement reaches the list's order. kSorted: the rows of the typed prefix's
// range, found through the search indexes, then sorted; quick when few rows match, but every match
// is read and sorted before the first row comes. kOrderIndex: an index already in the list's order
// is walked (over the part of it that can match, where the step allows) and filtered as it goes,
// so the first rows come at once however many match. Both give the same rows in the same order:
// the step's order, rows of equal keys in the order they were stored (rowid).
enum class CustomerSearchPlan { kSorted, kOrderIndex };

struct CustomerSearch {
  CustomerSearchStep step = CustomerSearchStep::kAddress;
  CustomerQuery query;
  CustomerSearchPlan plan = CustomerSearchPlan::kSorted;
};

// The search as the operator types: the trimmed text is tried as the beginning of the code, the
// name, the family name, name and family written together, the first three telephone numbers and
// the address, in that order; the first that finds a row wins, the address search is taken even
// when it finds nothing. The typed text is bound (quotes and wildcards are ordinary characters)
// and letter and digit forms are folded on both sides.
CustomerSearch SearchCustomers(const Database& db, const QString& typed);
// The statement of one of the six searches for the typed text. SearchCustomers takes kOrderIndex
// when many rows match, or when the step's index can be walked over just the typed prefix's part;
// a walk is written as `backend` walks best (data/prefix_walk.h), with the same rows in the same
// order on either.
CustomerQuery CustomerSearchQuery(CustomerSearchStep step, const QString& typed,
                                  CustomerSearchPlan plan = CustomerSearchPlan::kSorted,
                                  Backend backend = Backend::kSqlite);

// Reads the rows of a customer query.
std::vector<CustomerRow> ReadCustomers(const Database& db, const CustomerQuery& query);

// The code proposed for a new subscriber: the highest R + 1, or 1 for an empty register.
long long ProposeCustomerCode(const Database& db);

// The numeric value of a code as typed (Persian, Arabic-Indic or ASCII digits, surrounding blanks
// ignored); std::nullopt when blank, not all digits, or longer than the nine digits of the field.
std::optional<long long> ParseCustomerCode(const QString& typed);

// True when a customer already has this code.
bool CustomerCodeTaken(const Database& db, long long code);

enum class CustomerDeleteResult { kDeleted, kHasUnpaidServices, kFailed };

// Deletes the customer of row `r` unless a service of `code` is still unpaid ("نشده"); the check
// and the deletion run in one transaction.
CustomerDeleteResult DeleteCustomer(Database& db, long long r, const QString& code);

// What the subscription editor holds. Digit fields may carry any digit forms.
struct SubscriptionForm {
  QString code;
  QString name;
  QString family;
  QString tel[5];
  QString address;
  QString tarekh_e;
};

// The row an edit started from.
struct SubscriptionOrigin {
  long long r = 0;
  QString code;
  QString name;
  QString family;
  QString tel;
};

enum class SubscriptionSaveResult {
  kSaved,
  kIncomplete,           // family name or address empty
  kBadCode,              // code blank or not a number
  kDuplicateCode,        // another customer has the code (an edit: or services still name it)
  kDuplicateSubscriber,  // same name and family with a shared telephone number
  kMissing,              // the edited row is no longer there; nothing written
  kFailed,               // the database refused; nothing written
};

// Add mode: the new row with R = the code, MB = 0.
SubscriptionSaveResult SaveNewSubscription(Database& db, const SubscriptionForm& form);
// Edit mode: rewrites the row whose R is origin.r. A new code carries his services, his draw tickets
// and the months he won with him, in the same transaction.
SubscriptionSaveResult SaveSubscriptionChanges(Database& db, const SubscriptionForm& form,
                                               const SubscriptionOrigin& origin);

}  // namespace cabdesk
