// Reads people and their phone numbers out of vCard files, the form in which desktop
// address books keep their local contacts. Versions 2.1, 3.0 and 4.0: folded lines,
// quoted-printable values with soft line breaks, charsets, backslash escapes, grouped
// property names, TEL with or without parameters (and as a "tel:" URI).
//
// Only what the contact picker shows is kept: a display name and the numbers with
// their type labels. A card that breaks off (at the end, or where the next begins) is
// skipped alone; a stray END:VCARD closes nothing; a byte-order mark (UTF-8, UTF-16)
// is understood. A file without one whole card yields nothing, and the directory
// reader logs it and goes on.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct PhoneNumber
{
    QString label; // the TEL line's types, lower case, joined by ","; may be empty
    QString value; // as written in the card
};

struct Person
{
    QString name;
    QList<PhoneNumber> phones; // in the card's order
};

class VCardReader
{
public:
    // Every whole card in the data; nothing when there is none. skippedCards: how many
    // cards were left out as broken off.
    static std::optional<QList<Person>> parse(const QByteArray &data, int *skippedCards = nullptr);
    // One file; nothing when it cannot be read, is too large, is not a regular file
    // or holds no whole card.
    static std::optional<QList<Person>> readFile(const QString &path, int *skippedCards = nullptr);
    // Every *.vcf / *.vcard file under the directory (a few levels down), people
    // sorted by name. Damaged files are skipped with a line in the system log.
    static QList<Person> readDirectory(const QString &directory);

    // Where the customer's address book lies: $VEROLT_CONTACTS_DIR when set, else
    // $XDG_DATA_HOME/contacts (~/.local/share/contacts).
    static QString contactsDirectory();

    // A file larger than this is no address book we read.
    static constexpr qint64 MaxFileSize = 4 * 1024 * 1024;
};
