/*
 * Keeps accounts and sign-ins in one SQLite database. Registering and signing in both check the
 * address's form, take a turn at hashing, run the slow password hash and end in issueToken, which
 * stores a hash of the token it returns. Logging out hashes the presented token the same way to
 * find its row. The methods count on an open database, so isOpen() must be true before they are
 * called.
 */
#include "AccountBook.h"

#include <iostream>
#include <sodium.h>
#include <sqlite3.h>

namespace
{
/** One prepared statement with its parameters bound as text: nothing a caller sends becomes SQL. */
struct Statement
{
    // A failed prepare leaves stmt null, and step() then returns neither SQLITE_ROW nor
    // SQLITE_DONE, so callers need to check only step()'s result.
    Statement (sqlite3* db, const char* sql, std::initializer_list<juce::String> parameters)
    {
        sqlite3_prepare_v2 (db, sql, -1, &stmt, nullptr);
        int index = 1;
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

// The same token must give the same hash each time, since logout finds the row by it; a random
// salt would break that. The 32-byte hash becomes 64 hex digits.
juce::String tokenHash (const juce::String& token)
{
    unsigned char hash[crypto_generichash_BYTES];
    crypto_generichash (hash, sizeof (hash), (const unsigned char*) token.toRawUTF8(),
        token.getNumBytesAsUTF8(), nullptr, 0);
    char hex[2 * sizeof (hash) + 1];
    sodium_bin2hex (hex, sizeof (hex), hash, sizeof (hash));
    return hex;
}

/** An address as accounts are told apart: in lower case, by the letters of every script. */
void foldedEmail (sqlite3_context* context, int, sqlite3_value** values)
{
    const auto* text = reinterpret_cast<const char*> (sqlite3_value_text (values[0]));
    // Lower-casing follows the process's LC_CTYPE, which main sets before the book is opened. The
    // index holds folded addresses, so a different folding would no longer match the entries of an
    // existing database.
    const auto folded = juce::String::fromUTF8 (text != nullptr ? text : "").toLowerCase();
    sqlite3_result_text (context, folded.toRawUTF8(), -1, SQLITE_TRANSIENT);
}

/** One address of the usual form: a name, one "@", a domain; no blanks or control characters. */
bool isUsableEmail (const juce::String& email)
{
    if (email.getNumBytesAsUTF8() > AccountBook::maxEmailBytes)
        return false;
    for (const auto c : email)
        if (c <= 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0) || c == 0x2028 || c == 0x2029)
            return false;
    const auto at = email.indexOfChar ('@');
    // Without an "@" the index is -1, with no name before it 0; both fail the first test. "a@b"
    // passes (1 < 2), "a@" does not (1 < 1).
    return at > 0 && at == email.lastIndexOfChar ('@') && at < email.length() - 1;
}

/** A turn at hashing, or none when maxHashesAtOnce are being made. */
struct HashTurn
{
    // A refused turn is counted too, so the destructor decrements in either case. Counting and
    // testing one atomic result keeps two threads from both taking the last place: with four under
    // way, the next sees 5 and is refused.
    explicit HashTurn (std::atomic<int>& count)
        : hashing (count)
        , granted (++count <= AccountBook::maxHashesAtOnce)
    {
    }
    ~HashTurn() { --hashing; }

    std::atomic<int>& hashing;
    const bool granted;
};

AccountBook::Outcome busy()
{
    return { 503, "The store is busy. Please try again in a moment.", {}, {}, 1 };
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
        sqlite3_close (db);
        db = nullptr;
        return;
    }

    // Deterministic, so that an index can be made of it: one account per address in any case.
    sqlite3_create_function (db, "folded_email", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, &foldedEmail,
        nullptr, nullptr);
    // The index calls folded_email, so the function has to be registered before this runs, and on
    // any other connection that writes accounts.
    sqlite3_exec (db,
        "CREATE TABLE IF NOT EXISTS accounts (email TEXT PRIMARY KEY COLLATE NOCASE, hash TEXT NOT NULL);"
        "CREATE TABLE IF NOT EXISTS tokens (hash TEXT PRIMARY KEY, email TEXT NOT NULL);"
        "CREATE UNIQUE INDEX IF NOT EXISTS accounts_by_folded_email ON accounts (folded_email (email));",
        nullptr, nullptr, nullptr);

    // Hashed with the same limits as in registerAccount: verifying takes its cost from the stored
    // hash, so the limits in both places must change together.
    unsigned char random[32];
    randombytes_buf (random, sizeof (random));
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str (hash, reinterpret_cast<const char*> (random), sizeof (random),
            crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        == 0)
        standIn = hash;
}

AccountBook::~AccountBook()
{
    sqlite3_close (db);
}

AccountBook::Outcome AccountBook::unavailable (const char* what) const
{
    // One line for whoever runs the store; the client learns only that it may try again.
    std::cerr << "accounts.db: could not " << what << ": " << sqlite3_errmsg (db) << std::endl;
    return { 503, "The store cannot keep accounts just now. Please try again later.", {}, {}, 60 };
}

juce::String AccountBook::issueToken (const juce::String& email)
{
    // 32 random bytes make a token of 64 hex digits. An empty return value means that its row
    // could not be stored.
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
    if (! isUsableEmail (email))
        return { 400, "Please use a valid e-mail address.", {}, {} };

    if (password.length() < 8)
        return { 400, "The password must have at least 8 characters.", {}, {} };

    const HashTurn turn (hashing);
    if (! turn.granted)
        return busy();

    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str (hash, password.toRawUTF8(), password.getNumBytesAsUTF8(),
            crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        return { 500, "The store could not create the account. Please try again.", {}, {} };

    Statement insert (db, "INSERT INTO accounts (email, hash) VALUES (?, ?)", { email, juce::String (hash) });
    // No look-up comes first: the unique index decides, so two registrations at once cannot both
    // succeed. The mask reduces an extended code to its primary one: 2067 & 0xff is 19,
    // SQLITE_CONSTRAINT.
    if (const auto result = insert.step(); result != SQLITE_DONE)
        return (result & 0xff) == SQLITE_CONSTRAINT
                   ? Outcome { 409, "This e-mail address already has a Mirelund ID.", {}, {} }
                   : unavailable ("add an account");

    const auto token = issueToken (email);
    if (token.isEmpty())
        return unavailable ("keep a sign-in");
    return { 200, {}, email, token };
}

AccountBook::Outcome AccountBook::login (const juce::String& email, const juce::String& password)
{
    if (! isUsableEmail (email))
        return { 401, "Wrong e-mail or password.", {}, {} };

    const HashTurn turn (hashing);
    if (! turn.granted)
        return busy();

    Statement find (db, "SELECT email, hash FROM accounts WHERE folded_email (email) = folded_email (?)",
        { email });
    const auto found = find.step();
    if (found != SQLITE_ROW && found != SQLITE_DONE)
        return unavailable ("look an account up");

    // An unknown address is checked against a stand-in, so that it takes as long as a wrong password.
    const auto stored = found == SQLITE_ROW ? find.text (1).toStdString() : standIn;
    const bool matches =
        crypto_pwhash_str_verify (stored.c_str(), password.toRawUTF8(), password.getNumBytesAsUTF8()) == 0;
    if (found != SQLITE_ROW || ! matches)
        return { 401, "Wrong e-mail or password.", {}, {} };

    const auto account = find.text (0);
    const auto token = issueToken (account);
    if (token.isEmpty())
        return unavailable ("keep a sign-in");
    return { 200, {}, account, token };
}

bool AccountBook::logout (const juce::String& token)
{
    Statement remove (db, "DELETE FROM tokens WHERE hash = ?", { tokenHash (token) });
    // A DELETE that finds no row ends in SQLITE_DONE as well, so the result code alone does not
    // show that a token was removed.
    return remove.step() == SQLITE_DONE && sqlite3_changes (db) > 0;
}
