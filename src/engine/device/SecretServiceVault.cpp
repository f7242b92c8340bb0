// The sealing key kept by the desktop's Secret Service, through libsecret.
//
// libsecret's calls are made asynchronously on a private main context, so that a service that is slow to
// answer (or a prompt nobody answers) costs at most the time-out; the call is then cancelled.
#include "engine/core/Log.h"
#include "engine/device/SecureStore.h"

#include <libsecret/secret.h>
#include <sodium.h>

namespace engine::device {

namespace {
// Store and Lookup must use the same schema, since an item is matched by schema name and by the
// purpose attribute; changing either leaves an earlier key unfound. The nullptr entry ends the
// attribute list, and the zero and nulls after it fill libsecret's reserved fields.
const SecretSchema* Schema() {
    static const SecretSchema schema = {"zelkora.SealingKey",
                                        SECRET_SCHEMA_NONE,
                                        {{"purpose", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, {}}},
                                        0,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr};
    return &schema;
}
constexpr const char* kPurpose = "secrets";

// What one asynchronous call leaves behind. It sits on the stack of Lookup or Store while the
// callback writes to it through a raw pointer, so it must outlast the call.
struct Call {
    bool done = false;
    gchar* value = nullptr; // lookups
    gboolean stored = FALSE;
    GError* error = nullptr;
};

/// Runs `start` on a private main context and iterates it until the call ends or the time-out cancels it.
template <typename Start>
void RunWithTimeout(double seconds, Call& call, Start start) {
    GMainContext* context = g_main_context_new();
    // libsecret delivers a result to the context that was the thread's default when the call
    // began, so the push has to come before start().
    g_main_context_push_thread_default(context);
    GCancellable* cancellable = g_cancellable_new();
    GSource* timer = g_timeout_source_new(static_cast<guint>(seconds * 1000));
    g_source_set_callback(
        timer,
        [](gpointer data) -> gboolean {
            g_cancellable_cancel(static_cast<GCancellable*>(data));
            return G_SOURCE_REMOVE;
        },
        cancellable, nullptr);
    g_source_attach(timer, context);
    start(cancellable);
    // The loop waits for the callback even after the time-out has fired: cancelling only makes the
    // call finish early with an error, and leaving sooner would let the callback write to a dead
    // Call. So start must lead to a callback that sets done.
    while (!call.done)
        g_main_context_iteration(context, TRUE);
    // The timer holds the cancellable without a reference of its own, so it is destroyed first.
    g_source_destroy(timer);
    g_source_unref(timer);
    g_object_unref(cancellable);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
}

// The key travels as base64 because libsecret's passwords are NUL-terminated text, while a raw key
// may contain zero bytes.
class SecretService final : public KeyVault {
public:
    explicit SecretService(double timeoutSeconds) : timeout(timeoutSeconds) {}

    Answer Lookup(std::string& key) override {
        Call call;
        RunWithTimeout(timeout, call, [&](GCancellable* cancellable) {
            secret_password_lookup(
                Schema(), cancellable,
                [](GObject*, GAsyncResult* result, gpointer data) {
                    auto& c = *static_cast<Call*>(data);
                    c.value = secret_password_lookup_finish(result, &c.error);
                    c.done = true;
                },
                &call, "purpose", kPurpose, nullptr);
        });
        // A time-out also ends here, as a cancellation error. Null without an error means the
        // service answered and has no such item; only that answer lets SecureStore::HaveKey put a
        // new key in the vault.
        if (call.error) {
            log::Warn("secure store: the Secret Service didn't answer: {}", call.error->message);
            g_error_free(call.error);
            return Answer::Unreachable;
        }
        if (!call.value) return Answer::Missing;
        std::string text = call.value;
        secret_password_free(call.value);
        key.assign(crypto_secretbox_KEYBYTES, '\0');
        std::size_t length = 0;
        const int rc = sodium_base642bin(reinterpret_cast<unsigned char*>(key.data()), key.size(), text.data(),
                                         text.size(), nullptr, &length, nullptr, sodium_base64_VARIANT_ORIGINAL);
        sodium_memzero(text.data(), text.size());
        if (rc != 0 || length != key.size()) key.clear(); // the store reports it damaged
        // Damaged text still counts as Found, with an empty key: Missing would lead HaveKey to
        // store a new key over the item.
        return Answer::Found;
    }

    bool Store(std::string_view key) override {
        // The length includes the terminating NUL: a 32-byte key takes 44 characters plus one, so
        // text.size() is 45.
        std::string text(sodium_base64_ENCODED_LEN(key.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
        sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(key.data()), key.size(),
                          sodium_base64_VARIANT_ORIGINAL);
        Call call;
        RunWithTimeout(timeout, call, [&](GCancellable* cancellable) {
            secret_password_store(
                Schema(), SECRET_COLLECTION_DEFAULT, "Zelkora sealing key", text.c_str(), cancellable,
                [](GObject*, GAsyncResult* result, gpointer data) {
                    auto& c = *static_cast<Call*>(data);
                    c.stored = secret_password_store_finish(result, &c.error);
                    c.done = true;
                },
                &call, "purpose", kPurpose, nullptr);
        });
        sodium_memzero(text.data(), text.size());
        if (call.error) {
            log::Warn("secure store: the Secret Service didn't keep the key: {}", call.error->message);
            g_error_free(call.error);
            return false;
        }
        return call.stored;
    }

private:
    double timeout;
};
} // namespace

std::unique_ptr<KeyVault> SecretServiceVault(double timeoutSeconds) {
    return std::make_unique<SecretService>(timeoutSeconds);
}

} // namespace engine::device
