#pragma once

#include "app/UDmVesk.h"
#include "support/ScriptedInteraction.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <memory>

namespace vesk::test {

/// An installation in a temporary program folder: the database file, the
/// shipped configuration and, on request, the send-and-receive stand-in;
/// then the data module opened on it with a scripted interaction.
struct Installation {
    TestDatabase data;
    ScriptedInteraction ui;
    std::unique_ptr<TdmVesk> dm;

    QString dir() const { return data.dir(); }
    QString path(const QString &name) const { return QDir(data.dir()).filePath(name); }

    void write(const QString &name, const QByteArray &content) const
    {
        QDir().mkpath(QFileInfo(path(name)).absolutePath());
        QFile f(path(name));
        f.open(QIODevice::WriteOnly);
        f.write(content);
    }

    /// Copies the built stand-in of the send-and-receive module beside the
    /// program.
    bool installSendReceiveModule() const
    {
        const QString bin = qEnvironmentVariableIsSet("VESK_BIN_DIR") ? qEnvironmentVariable("VESK_BIN_DIR")
                                                                      : QCoreApplication::applicationDirPath();
        return QFile::copy(QDir(bin).filePath("libveskweb.so"), path("libveskweb.so"));
    }

#ifdef FAKE_LEIAUTEX
    /// Puts the tests' layout-file library where the program loads it.
    bool installFakeLayoutLibrary() const
    {
        return QFile::copy(QStringLiteral(FAKE_LEIAUTEX), path("libleiautex.so"));
    }
#endif

    TdmVesk &open()
    {
        data.close();
        dm = std::make_unique<TdmVesk>(data.dir(), ui);
        return *dm;
    }
};

} // namespace vesk::test
