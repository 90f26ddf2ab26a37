#pragma once

#include <QString>

#include <optional>

// Which database a process uses, as given by TALLYARD_DB:
//   sqlite:///abs/path/to/root
//   postgresql://user[:password]@host[:port]/dbname?root=/abs/path/to/root[&host=/socket/dir]
// The root is the file space (scene folders, palettes) below the database.
struct DBA_Url
{
    enum Backend { Sqlite, Postgres };

    Backend backend = Sqlite;
    QString root;     // local folder of the file space
    QString host;     // PostgreSQL host name or socket folder
    int port = 5432;
    QString user;
    QString password;
    QString database; // PostgreSQL database name

    static std::optional<DBA_Url> parse(const QString &text, QString &error);
    // TALLYARD_DB when set, else the per-user default SQLite database.
    static std::optional<DBA_Url> fromEnvironment(QString &error);
    static QString defaultSqliteRoot();

    // The SQLite database file inside the root.
    QString sqliteFile() const;
    QString toString() const;
};
