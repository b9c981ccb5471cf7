#pragma once
// Owning pointers for GLib and GObject resources, so every reference taken
// is released exactly once. GLib only: the facilities use them as well as the
// GTK layer.

#include <glib-object.h>
#include <glib.h>

#include <memory>

namespace corvella_shell::framework {

struct GObjectUnref {
    void operator()(gpointer object) const {
        if (object != nullptr) {
            g_object_unref(object);
        }
    }
};

struct GFree {
    void operator()(gpointer memory) const { g_free(memory); }
};

struct GErrorFree {
    void operator()(GError* error) const {
        if (error != nullptr) {
            g_error_free(error);
        }
    }
};

struct GBytesUnref {
    void operator()(GBytes* bytes) const {
        if (bytes != nullptr) {
            g_bytes_unref(bytes);
        }
    }
};

struct GVariantUnref {
    void operator()(GVariant* value) const {
        if (value != nullptr) {
            g_variant_unref(value);
        }
    }
};

struct GHashTableUnref {
    void operator()(GHashTable* table) const {
        if (table != nullptr) {
            g_hash_table_unref(table);
        }
    }
};

// A list that holds one reference of each of its objects.
struct GObjectListFree {
    void operator()(GList* list) const { g_list_free_full(list, g_object_unref); }
};

// Owns one reference of a GObject.
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

using GCharPtr = std::unique_ptr<gchar, GFree>;
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;
using GBytesPtr = std::unique_ptr<GBytes, GBytesUnref>;
using GVariantPtr = std::unique_ptr<GVariant, GVariantUnref>;
using GHashTablePtr = std::unique_ptr<GHashTable, GHashTableUnref>;
using GObjectListPtr = std::unique_ptr<GList, GObjectListFree>;

// Takes a new reference of `object` (which may be floating).
template <typename T>
GObjectPtr<T> retain(T* object) {
    return GObjectPtr<T>(object == nullptr ? nullptr : static_cast<T*>(g_object_ref_sink(object)));
}

// Adopts a reference the caller already owns.
template <typename T>
GObjectPtr<T> adopt(T* object) {
    return GObjectPtr<T>(object);
}

}  // namespace corvella_shell::framework
