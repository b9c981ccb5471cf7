/*
 * Implements SecretServiceStore's get, set and remove on libsecret's synchronous calls. Each
 * public call first runs open_store, which opens a fresh service connection and looks up the
 * default collection alias. It then searches that collection by the "service" and "account"
 * attributes through entry_schema and acts on the items found: it reads the first item's secret,
 * replaces or creates items, or deletes them. libsecret and GDBus errors become SecretStoreError
 * through store_error. Nothing is kept between calls, since the owning pointers release the
 * connection, collection and item lists when each call returns.
 */
#include "framework/secret_service/secret_service_store.hpp"

#include <fmt/format.h>
#include <libsecret/secret.h>

#include <memory>

#include "framework/glib/gobject_ptr.hpp"
#include "framework/secret_service/secret_service_errors.hpp"

namespace corvella_shell::framework::secret_service {
namespace {

// Deleter for SecretValuePtr that drops the reference returned by secret_value_new or
// secret_item_get_secret.
struct SecretValueUnref {
    void operator()(SecretValue* value) const {
        if (value != nullptr) {
            secret_value_unref(value);
        }
    }
};
using SecretValuePtr = std::unique_ptr<SecretValue, SecretValueUnref>;

using ServicePtr = GObjectPtr<SecretService>;
using CollectionPtr = GObjectPtr<SecretCollection>;

// Content type recorded with every value stored here; secret_bytes reads the raw bytes back
// whatever type an item carries.
constexpr const char* CONTENT_TYPE = "text/plain";

// Matched by the two attributes alone: the schema's name is recorded on the
// items made here but not compared, so an item that another tool made with
// the same service and account is the same item, not a second one.
const SecretSchema* entry_schema() {
    // A function-local static keeps the schema, and the pointer handed to libsecret, valid for the
    // whole program. The zero-initialised struct leaves every attribute slot after the second
    // empty, which ends the list.
    static const SecretSchema schema = [] {
        SecretSchema made{};  // the attribute list ends at the first empty name
        made.name = "corvella.SecretEntry";
        made.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
        made.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
        made.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return made;
    }();
    return &schema;
}

// Keys and values are g_strdup copies that the table frees with g_free, so the table does not
// depend on `address` outliving it.
GHashTablePtr attributes_of(const SecretAddress& address) {
    GHashTablePtr attributes(g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free));
    g_hash_table_insert(attributes.get(), g_strdup("service"), g_strdup(address.service.c_str()));
    g_hash_table_insert(attributes.get(), g_strdup("account"), g_strdup(address.account.c_str()));
    return attributes;
}

// The item's label, e.g. service "mail" and account "ana" give "mail (ana)".
std::string label_of(const SecretAddress& address) {
    return fmt::format("{} ({})", address.service, address.account);
}

std::unexpected<SecretStoreError> failed(const GError& error) {
    return std::unexpected(store_error(error));
}

// NoEntry with an empty detail, used when there is no collection or the search finds nothing.
std::unexpected<SecretStoreError> no_entry() {
    return std::unexpected(store_error(SecretStoreFailure::NoEntry, {}));
}

// NoAccess for items or a collection that stay locked after a search with SECRET_SEARCH_UNLOCK or
// after unlock.
std::unexpected<SecretStoreError> still_locked() {
    return std::unexpected(
        store_error(SecretStoreFailure::NoAccess, "the collection that holds the item is locked"));
}

// A connection of its own: nothing outlives the call.
SecretResult<ServicePtr> open_service() {
    GError* raw_error = nullptr;
    ServicePtr service = adopt(secret_service_open_sync(SECRET_TYPE_SERVICE, nullptr,
                                                        SECRET_SERVICE_NONE, nullptr, &raw_error));
    GErrorPtr error(raw_error);
    // Any failure to open becomes NoAccess, whatever failure_kind would give, but the library's
    // message is kept when there is one.
    if (!service) {
        // Whatever the reason, the store cannot be reached.
        return std::unexpected(store_error(
            SecretStoreFailure::NoAccess,
            error ? store_error(*error).detail : "the Secret Service cannot be reached"));
    }
    return service;
}

// The user's default collection; empty when there is none.
SecretResult<CollectionPtr> default_collection(SecretService* service) {
    GError* raw_error = nullptr;
    CollectionPtr collection = adopt(secret_collection_for_alias_sync(
        service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &raw_error));
    GErrorPtr error(raw_error);
    // A missing alias comes back as a null collection with no error, which is the "empty" case
    // that callers test.
    if (error) {
        return failed(*error);
    }
    return collection;
}

// The items of `collection` with this address. With SECRET_SEARCH_UNLOCK
// the service asks the user to unlock locked ones; those the user leaves
// locked come back locked.
SecretResult<GObjectListPtr> find_items(SecretCollection* collection, const SecretAddress& address,
                                        int flags) {
    GHashTablePtr attributes = attributes_of(address);
    GError* raw_error = nullptr;
    // SECRET_SEARCH_ALL is always added so that every matching item comes back, not only the
    // first. The caller's flags only add unlocking and secret loading.
    GObjectListPtr items(secret_collection_search_sync(
        collection, entry_schema(), attributes.get(),
        static_cast<SecretSearchFlags>(flags | SECRET_SEARCH_ALL), nullptr, &raw_error));
    GErrorPtr error(raw_error);
    if (error) {
        return failed(*error);
    }
    return items;
}

// Callers refuse to act when even one match is still locked, so a partly unlocked result changes
// no item.
bool any_locked(GList* items) {
    for (GList* node = items; node != nullptr; node = node->next) {
        if (secret_item_get_locked(SECRET_ITEM(node->data))) {
            return true;
        }
    }
    return false;
}

// Asks the service to unlock `collection`, which may prompt the user.
SecretResult<void> unlock(SecretService* service, SecretCollection* collection) {
    // A one-node list holding the collection; g_list_free frees only the node, while OpenStore
    // keeps owning the collection.
    std::unique_ptr<GList, decltype(&g_list_free)> objects(g_list_append(nullptr, collection),
                                                           g_list_free);
    GList* raw_unlocked = nullptr;
    GError* raw_error = nullptr;
    const gint count =
        secret_service_unlock_sync(service, objects.get(), nullptr, &raw_unlocked, &raw_error);
    // Adopted only so that the returned objects are released; the count alone decides the outcome.
    GObjectListPtr unlocked(raw_unlocked);
    GErrorPtr error(raw_error);
    if (error) {
        return failed(*error);
    }
    if (count <= 0) {
        return still_locked();  // the user refused the prompt
    }
    return {};
}

SecretResult<std::string> secret_bytes(SecretItem* item) {
    // Uses the secret already loaded by a search with SECRET_SEARCH_LOAD_SECRETS, and loads it
    // over the bus only when none is cached.
    SecretValuePtr value(secret_item_get_secret(item));
    if (!value) {
        GError* raw_error = nullptr;
        secret_item_load_secret_sync(item, nullptr, &raw_error);
        GErrorPtr error(raw_error);
        if (error) {
            return failed(*error);
        }
        value.reset(secret_item_get_secret(item));
    }
    if (!value) {
        return std::unexpected(
            store_error(SecretStoreFailure::Other, "the Secret Service sent no secret"));
    }
    gsize length = 0;
    const gchar* bytes = secret_value_get(value.get(), &length);
    // Copied by length, so secrets holding zero bytes come back whole.
    return std::string(bytes, length);
}

// Used only when the user has no default collection: the service creates
// one (asking the user for its password) and stores the item there.
SecretResult<void> store_in_new_default_collection(SecretService* service,
                                                   const SecretAddress& address,
                                                   SecretValue* value) {
    GHashTablePtr attributes = attributes_of(address);
    GError* raw_error = nullptr;
    // Goes through the SECRET_COLLECTION_DEFAULT alias, so the service itself creates the missing
    // collection.
    secret_service_store_sync(service, entry_schema(), attributes.get(), SECRET_COLLECTION_DEFAULT,
                              label_of(address).c_str(), value, nullptr, &raw_error);
    GErrorPtr error(raw_error);
    if (error) {
        return failed(*error);
    }
    return {};
}

// Stops at the first failure; items before it already hold the new secret and items after it keep
// the old one.
SecretResult<void> replace_secrets(GList* items, SecretValue* value) {
    for (GList* node = items; node != nullptr; node = node->next) {
        GError* raw_error = nullptr;
        secret_item_set_secret_sync(SECRET_ITEM(node->data), value, nullptr, &raw_error);
        GErrorPtr error(raw_error);
        if (error) {
            return failed(*error);
        }
    }
    return {};
}

SecretResult<void> create_item(SecretCollection* collection, const SecretAddress& address,
                               SecretValue* value) {
    GHashTablePtr attributes = attributes_of(address);
    GError* raw_error = nullptr;
    // The new item is adopted only to release the reference that libsecret returns.
    GObjectPtr<SecretItem> item = adopt(secret_item_create_sync(
        collection, entry_schema(), attributes.get(), label_of(address).c_str(), value,
        SECRET_ITEM_CREATE_NONE, nullptr, &raw_error));
    GErrorPtr error(raw_error);
    if (error) {
        return failed(*error);
    }
    return {};
}

// Stops at the first failure, so earlier matches are already deleted when an error is returned.
SecretResult<void> delete_items(GList* items) {
    for (GList* node = items; node != nullptr; node = node->next) {
        GError* raw_error = nullptr;
        secret_item_delete_sync(SECRET_ITEM(node->data), nullptr, &raw_error);
        GErrorPtr error(raw_error);
        if (error) {
            return failed(*error);
        }
    }
    return {};
}

// A connection and the user's default collection (empty when there is none).
struct OpenStore {
    ServicePtr service;
    CollectionPtr collection;
};

// Succeeds with an empty collection pointer when the user has no default collection; each public
// method handles that case itself.
SecretResult<OpenStore> open_store() {
    SecretResult<ServicePtr> service = open_service();
    if (!service) {
        return std::unexpected(service.error());
    }
    SecretResult<CollectionPtr> collection = default_collection(service->get());
    if (!collection) {
        return std::unexpected(collection.error());
    }
    return OpenStore{std::move(*service), std::move(*collection)};
}

}  // namespace

// With several matches only the first item the search returns is read; a match left locked after
// the unlock prompt gives NoAccess.
SecretResult<std::string> SecretServiceStore::get_bytes(const SecretAddress& address) {
    SecretResult<OpenStore> store = open_store();
    if (!store) {
        return std::unexpected(store.error());
    }
    if (!store->collection) {
        return no_entry();
    }
    SecretResult<GObjectListPtr> items = find_items(
        store->collection.get(), address, SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS);
    if (!items) {
        return std::unexpected(items.error());
    }
    GList* first = items->get();
    if (first == nullptr) {
        return no_entry();
    }
    if (secret_item_get_locked(SECRET_ITEM(first->data))) {
        return still_locked();
    }
    return secret_bytes(SECRET_ITEM(first->data));
}

SecretResult<void> SecretServiceStore::set_bytes(const SecretAddress& address,
                                                 std::string_view secret) {
    SecretResult<OpenStore> store = open_store();
    if (!store) {
        return std::unexpected(store.error());
    }
    // Built before the branch so that both the new-collection path and the existing-collection
    // path store the same value.
    SecretValuePtr value(
        secret_value_new(secret.data(), static_cast<gssize>(secret.size()), CONTENT_TYPE));
    if (!store->collection) {
        return store_in_new_default_collection(store->service.get(), address, value.get());
    }
    // The collection is unlocked up front because the search below passes SECRET_SEARCH_NONE and
    // creating an item needs the collection open.
    if (secret_collection_get_locked(store->collection.get())) {
        if (SecretResult<void> unlocked = unlock(store->service.get(), store->collection.get());
            !unlocked) {
            return unlocked;
        }
    }
    SecretResult<GObjectListPtr> items =
        find_items(store->collection.get(), address, SECRET_SEARCH_NONE);
    if (!items) {
        return std::unexpected(items.error());
    }
    // No match in the collection: one new item is created there with this address.
    if (items->get() == nullptr) {
        return create_item(store->collection.get(), address, value.get());
    }
    if (any_locked(items->get())) {
        return still_locked();
    }
    return replace_secrets(items->get(), value.get());
}

// Searches with SECRET_SEARCH_UNLOCK and deletes only when every match came back unlocked.
SecretResult<void> SecretServiceStore::remove(const SecretAddress& address) {
    SecretResult<OpenStore> store = open_store();
    if (!store) {
        return std::unexpected(store.error());
    }
    if (!store->collection) {
        return no_entry();
    }
    SecretResult<GObjectListPtr> items =
        find_items(store->collection.get(), address, SECRET_SEARCH_UNLOCK);
    if (!items) {
        return std::unexpected(items.error());
    }
    if (items->get() == nullptr) {
        return no_entry();
    }
    if (any_locked(items->get())) {
        return still_locked();
    }
    return delete_items(items->get());
}

}  // namespace corvella_shell::framework::secret_service
