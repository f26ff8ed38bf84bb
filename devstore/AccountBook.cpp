/*
 * Keeps accounts and sign-in tokens in one SQLite database, reached through the shared handle db.
 * Registration and login both end in issueToken, which hands out a token and stores only its hash;
 * logout hashes the token it is given to find that row. db stays null when the constructor fails,
 * so isOpen has to be checked before the account methods are called.
 */
#include "AccountBook.h"

#include <sodium.h>
#include <sqlite3.h>

namespace
{
/** One prepared statement with its parameters bound as text: nothing a caller sends becomes SQL. */
struct Statement
{
    Statement (sqlite3* db, const char* sql, std::initializer_list<juce::String> parameters)
    {
        sqlite3_prepare_v2 (db, sql, -1, &stmt, nullptr);
        int index = 1;
        // SQLITE_TRANSIENT has SQLite copy the text, because temporaries such as tokenHash's
        // result are gone by the time step runs.
        for (const auto& p : parameters)
            sqlite3_bind_text (stmt, index++, p.toRawUTF8(), -1, SQLITE_TRANSIENT);
    }

    ~Statement() { sqlite3_finalize (stmt); }

    int step() { return sqlite3_step (stmt); }
    juce::String text (int column) const
    {
        return juce::String::fromUTF8 ((const char*) sqlite3_column_text (stmt, column));
    }

    sqlite3_stmt* stmt = nullptr;
};

// No key or salt goes in, so a token gives the same 64 hex digits each time and can be looked up
// by equality.
juce::String tokenHash (const juce::String& token)
{
    unsigned char hash[crypto_generichash_BYTES];
    crypto_generichash (hash, sizeof (hash), (const unsigned char*) token.toRawUTF8(),
        token.getNumBytesAsUTF8(), nullptr, 0);
    char hex[2 * sizeof (hash) + 1];
    sodium_bin2hex (hex, sizeof (hex), hash, sizeof (hash));
    return hex;
}
} // namespace

AccountBook::AccountBook (const juce::File& database)
{
    if (sodium_init() < 0)
        return;

    database.getParentDirectory().createDirectory();
    if (sqlite3_open_v2 (database.getFullPathName().toRawUTF8(), &db,
            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr)
        != SQLITE_OK)
    {
        // A failed open can still leave a handle to close. Null then makes isOpen false and the
        // destructor's close a no-op.
        sqlite3_close (db);
        db = nullptr;
        return;
    }

    sqlite3_exec (db,
        "CREATE TABLE IF NOT EXISTS accounts (email TEXT PRIMARY KEY COLLATE NOCASE, hash TEXT NOT NULL);"
        "CREATE TABLE IF NOT EXISTS tokens (hash TEXT PRIMARY KEY, email TEXT NOT NULL);",
        nullptr, nullptr, nullptr);
}

AccountBook::~AccountBook()
{
    sqlite3_close (db);
}

juce::String AccountBook::issueToken (const juce::String& email)
{
    unsigned char random[32];
    randombytes_buf (random, sizeof (random));
    char hex[2 * sizeof (random) + 1];
    sodium_bin2hex (hex, sizeof (hex), random, sizeof (random));
    const juce::String token (hex);

    Statement insert (db, "INSERT INTO tokens (hash, email) VALUES (?, ?)", { tokenHash (token), email });
    return insert.step() == SQLITE_DONE ? token : juce::String();
}

AccountBook::Outcome AccountBook::registerAccount (const juce::String& email, const juce::String& password)
{
    if (! email.containsChar ('@') || email.startsWithChar ('@') || email.endsWithChar ('@'))
        return { 400, "Please use a valid e-mail address.", {}, {} };

    if (password.length() < 8)
        return { 400, "The password must have at least 8 characters.", {}, {} };

    // The string holds the salt and cost settings along with the hash, so login needs nothing else
    // to verify a password.
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str (hash, password.toRawUTF8(), password.getNumBytesAsUTF8(),
            crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        return { 500, "The store could not create the account. Please try again.", {}, {} };

    // The primary key decides on duplicates, ignoring ASCII case, so of two registrations at the
    // same moment only one can succeed.
    Statement insert (db, "INSERT INTO accounts (email, hash) VALUES (?, ?)", { email, juce::String (hash) });
    if (insert.step() != SQLITE_DONE)
        return { 409, "This e-mail address already has a Mirelund ID.", {}, {} };

    return { 200, {}, email, issueToken (email) };
}

AccountBook::Outcome AccountBook::login (const juce::String& email, const juce::String& password)
{
    Statement find (db, "SELECT email, hash FROM accounts WHERE email = ?", { email });

    // The row test comes first because text (1) has a value only after a row was found.
    if (find.step() != SQLITE_ROW
        || crypto_pwhash_str_verify (find.text (1).toRawUTF8(), password.toRawUTF8(),
               password.getNumBytesAsUTF8())
               != 0)
        return { 401, "Wrong e-mail or password.", {}, {} };

    const auto stored = find.text (0);
    return { 200, {}, stored, issueToken (stored) };
}

bool AccountBook::logout (const juce::String& token)
{
    Statement remove (db, "DELETE FROM tokens WHERE hash = ?", { tokenHash (token) });
    // A DELETE that matches no row also ends in SQLITE_DONE, so the change count tells whether the
    // token existed.
    return remove.step() == SQLITE_DONE && sqlite3_changes (db) > 0;
}
