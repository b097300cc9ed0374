// checked_save: a save that is believed only when the store shows it.
//
// Internal to the persistence framework; the one home of the rule that
// every store's save obeys, above the store seam (Store.h).
#ifndef CORVANT_FRAMEWORK_CHECKED_SAVE_H
#define CORVANT_FRAMEWORK_CHECKED_SAVE_H

#include "framework/Store.h"

namespace CorvantSpace {
namespace internal {

// Saves `row` through store.saveRow (id as there) and, in the same write
// transaction, checks what the store did: the statement must have changed
// exactly one row (rows that triggers changed count too, where the store
// counts them), and the row read back by its id must hold every column of
// `row` with the value written (numbers compared as numbers, so "1.0" and
// "1" are one value). Anything else - a trigger that dropped the row
// (RAISE(IGNORE)), rewrote a value or added a row, or a row that is not
// there - is rolled back and answered with ResultCode::kError, the message
// naming what differed and the table's triggers (Store::triggersOn).
// `readBack` is scratch room for the row read back (its contents on
// return are unspecified). On failure `id` is unchanged.
ResultMsg saveCheckedRow(Store& store, const TableRecord& row, int& id, TableRecord& readBack);

}  // namespace internal
}  // namespace CorvantSpace

#endif  // CORVANT_FRAMEWORK_CHECKED_SAVE_H
