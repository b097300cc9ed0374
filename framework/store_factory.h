// makeStore: the store that an InstanceDataManager::open text names.
//
// Internal to the persistence framework.
#ifndef CORVANT_FRAMEWORK_STORE_FACTORY_H
#define CORVANT_FRAMEWORK_STORE_FACTORY_H

#include <memory>
#include <string>

#include "framework/ResultMsg.h"
#include "framework/Store.h"

namespace CorvantSpace {
namespace internal {

// A new, closed store of the kind `target` names (targetKindOf,
// target_kinds.h): one built in, or one made by its module, loaded on first
// use. A text that no kind claims is refused when a kind finds it a
// mistake of its own (targetRefusal). When the store cannot be made, null
// and `failure` says why.
std::unique_ptr<Store> makeStore(const std::string& target, ResultMsg& failure);

}  // namespace internal
}  // namespace CorvantSpace

#endif  // CORVANT_FRAMEWORK_STORE_FACTORY_H
