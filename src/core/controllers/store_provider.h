#pragma once

#include "controllers/change_notifier.h"
#include "schema/store_schema.h"

#include <memory>

// The current store and the owner sign-in.
class StoreProvider : public ChangeNotifier
{
    Q_OBJECT
public:
    using ChangeNotifier::ChangeNotifier;

    // The current store; null while nobody is signed in.
    std::shared_ptr<StoreSchema> store;

    // The current store, or a new empty record while none is known.
    std::shared_ptr<StoreSchema> fetchCacheStore() const
    {
        return store ? store : std::make_shared<StoreSchema>();
    }
    void clearSession() override { store.reset(); }
};
