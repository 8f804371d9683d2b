/*
 * Sends and fetches files over FTP or FTPS through libcurl. parseAddress splits a configured
 * address into a target. Each FtpClient call builds a fresh curl handle, sets its own transfer
 * options and hands the handle to perform. perform refuses other schemes, sets the logon, timeouts
 * and TLS, then runs the transfer. Each call stores its outcome in m_lastError: empty on success,
 * and the error text with the password masked on failure. readFtpSettings loads the address and
 * credentials from the database.
 */
#include "FtpClient.h"

#include "Sql.h"

#include <QUrl>
#include <curl/curl.h>

#include <cstring>

namespace vesk {

namespace {

struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

void ensureCurl()
{
    // The function-local static runs curl_global_init once per process, before the first handle,
    // and C++ makes that first initialisation thread-safe.
    static CurlGlobal once;
}

struct Reader {
    const QByteArray *data;
    qsizetype pos = 0;
};

size_t readChunk(char *buffer, size_t size, size_t n, void *user)
{
    auto *r = static_cast<Reader *>(user);
    const qsizetype left = r->data->size() - r->pos;
    // Copies at most what libcurl's buffer holds; once everything is sent, count is 0, which ends
    // the upload.
    const auto count = static_cast<qsizetype>(std::min<size_t>(size * n, static_cast<size_t>(left)));
    std::memcpy(buffer, r->data->constData() + r->pos, static_cast<size_t>(count));
    r->pos += count;
    return static_cast<size_t>(count);
}

size_t writeChunk(char *buffer, size_t size, size_t n, void *user)
{
    static_cast<QByteArray *>(user)->append(buffer, static_cast<qsizetype>(size * n));
    // Returning fewer bytes than offered would make libcurl abort the transfer.
    return size * n;
}

size_t discard(char *, size_t size, size_t n, void *)
{
    return size * n;
}

class Handle {
public:
    // errbuf starts empty, so perform can tell whether libcurl wrote a message into it.
    Handle() : h(curl_easy_init()) { errbuf[0] = 0; }
    ~Handle() { if (h) curl_easy_cleanup(h); }
    CURL *h;
    char errbuf[CURL_ERROR_SIZE];
};

} // namespace

FtpTarget FtpClient::parseAddress(const QString &address, const QString &user, const QString &password)
{
    FtpTarget t;
    t.user = user;
    t.password = password;
    QString a = address.trimmed();
    if (const qsizetype mark = a.indexOf(QStringLiteral("://")); mark >= 0) {
        t.scheme = a.left(mark).trimmed().toLower();
        a = a.mid(mark + 3);
    }
    const qsizetype slash = a.indexOf(u'/');
    if (slash >= 0) {
        QString folder = a.mid(slash + 1).trimmed();
        while (folder.startsWith(u'/'))
            folder.remove(0, 1);
        while (folder.endsWith(u'/'))
            folder.chop(1);
        t.folder = folder;
        a = a.left(slash);
    }
    const qsizetype colon = a.indexOf(u':');
    if (colon >= 0) {
        const int port = a.mid(colon + 1).toInt();
        // A port that is not a positive number, such as ":abc", becomes 0, and baseUrl then leaves
        // the port out.
        t.port = port > 0 ? port : 0;
        a = a.left(colon);
    }
    t.host = a;
    return t;
}

FtpClient::FtpClient(FtpTarget target, int timeoutSeconds)
    : m_target(std::move(target)), m_timeout(timeoutSeconds)
{
    ensureCurl();
}

QString FtpClient::baseUrl() const
{
    QString url = m_target.scheme + QStringLiteral("://") + m_target.host;
    if (m_target.port > 0)
        url += u':' + QString::number(m_target.port);
    return url + u'/';
}

QString FtpClient::scrub(QString text) const
{
    // Masks every occurrence of the password, so an error text that repeats it does not show it in
    // m_lastError.
    if (!m_target.password.isEmpty())
        text.replace(m_target.password, QStringLiteral("****"));
    return text;
}

namespace {

bool perform(Handle &c, const QByteArray &url, const FtpTarget &t, int timeout, QString *error)
{
    // Nothing leaves for an address of another protocol (http://, file://,
    // sftp://...): the password would go where it was never meant to.
    if (t.scheme != QLatin1String("ftp") && t.scheme != QLatin1String("ftps")) {
        *error = QStringLiteral("Endereço recusado: só são aceitos ftp:// e ftps:// (informado: %1://)").arg(t.scheme);
        return false;
    }
    const QByteArray user = t.user.toUtf8();
    const QByteArray pass = t.password.toUtf8();
    curl_easy_setopt(c.h, CURLOPT_URL, url.constData());
    curl_easy_setopt(c.h, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(c.h, CURLOPT_PASSWORD, pass.constData());
    curl_easy_setopt(c.h, CURLOPT_FTP_USE_EPSV, 1L);
    curl_easy_setopt(c.h, CURLOPT_CONNECTTIMEOUT, static_cast<long>(timeout));
    // The whole transfer may take six times the connection timeout: 10 seconds to connect allows
    // 60 seconds in all.
    curl_easy_setopt(c.h, CURLOPT_TIMEOUT, static_cast<long>(timeout * 6));
    // Keeps libcurl from using signals for its timeouts, which matters in a multi-threaded
    // process.
    curl_easy_setopt(c.h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c.h, CURLOPT_ERRORBUFFER, c.errbuf);
    // Only FTP and FTPS, also where a server would redirect; TLS for the
    // logon and the data unless the installation chose a server without it.
    curl_easy_setopt(c.h, CURLOPT_PROTOCOLS_STR, "ftp,ftps");
    curl_easy_setopt(c.h, CURLOPT_REDIR_PROTOCOLS_STR, "ftp,ftps");
    // With allowPlain set, the session uses TLS when the server offers it and goes on without it
    // otherwise; with allowPlain unset, a server without TLS fails the call.
    curl_easy_setopt(c.h, CURLOPT_USE_SSL, static_cast<long>(t.allowPlain ? CURLUSESSL_TRY : CURLUSESSL_ALL));
    const CURLcode rc = curl_easy_perform(c.h);
    if (rc != CURLE_OK) {
        *error = QString::fromUtf8(c.errbuf[0] ? c.errbuf : curl_easy_strerror(rc));
        return false;
    }
    return true;
}

QByteArray encodedPath(const QString &remotePath)
{
    QByteArray out;
    // Empty segments are skipped and each segment is percent-encoded on its own, so "/a//b c/"
    // becomes "a/b%20c" and slashes stay separators.
    const QStringList parts = remotePath.split(u'/', Qt::SkipEmptyParts);
    for (int i = 0; i < parts.size(); ++i) {
        if (i)
            out += '/';
        out += QUrl::toPercentEncoding(parts[i]);
    }
    return out;
}

} // namespace

bool FtpClient::testConnection()
{
    Handle c;
    if (!c.h) {
        m_lastError = QStringLiteral("libcurl indisponível");
        return false;
    }
    // A directory listing of the root proves the logon; the answer is discarded.
    curl_easy_setopt(c.h, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(c.h, CURLOPT_WRITEFUNCTION, discard);
    QString err;
    const bool ok = perform(c, baseUrl().toUtf8(), m_target, m_timeout, &err);
    m_lastError = ok ? QString() : scrub(err);
    return ok;
}

bool FtpClient::upload(const QString &remotePath, const QByteArray &data)
{
    Handle c;
    if (!c.h) {
        m_lastError = QStringLiteral("libcurl indisponível");
        return false;
    }
    Reader r{&data};
    curl_easy_setopt(c.h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c.h, CURLOPT_READFUNCTION, readChunk);
    curl_easy_setopt(c.h, CURLOPT_READDATA, &r);
    curl_easy_setopt(c.h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(data.size()));
    // Missing remote folders are created; a failed change into a folder is retried after creating
    // it, which covers another client creating it at the same moment.
    curl_easy_setopt(c.h, CURLOPT_FTP_CREATE_MISSING_DIRS, static_cast<long>(CURLFTP_CREATE_DIR_RETRY));
    QString err;
    const bool ok = perform(c, baseUrl().toUtf8() + encodedPath(remotePath), m_target, m_timeout, &err);
    m_lastError = ok ? QString() : scrub(err);
    return ok;
}

bool FtpClient::exists(const QString &remotePath)
{
    Handle c;
    if (!c.h) {
        m_lastError = QStringLiteral("libcurl indisponível");
        return false;
    }
    // Asking without the body checks that the file can be reached without downloading it.
    curl_easy_setopt(c.h, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(c.h, CURLOPT_WRITEFUNCTION, discard);
    QString err;
    const bool ok = perform(c, baseUrl().toUtf8() + encodedPath(remotePath), m_target, m_timeout, &err);
    m_lastError = ok ? QString() : scrub(err);
    return ok;
}

bool FtpClient::download(const QString &remotePath, QByteArray *data)
{
    Handle c;
    if (!c.h) {
        m_lastError = QStringLiteral("libcurl indisponível");
        return false;
    }
    // Cleared first because writeChunk appends to it; on failure it may still hold part of the
    // file.
    data->clear();
    curl_easy_setopt(c.h, CURLOPT_WRITEFUNCTION, writeChunk);
    curl_easy_setopt(c.h, CURLOPT_WRITEDATA, data);
    QString err;
    const bool ok = perform(c, baseUrl().toUtf8() + encodedPath(remotePath), m_target, m_timeout, &err);
    m_lastError = ok ? QString() : scrub(err);
    return ok;
}

FtpSettings readFtpSettings(const QSqlDatabase &db)
{
    QSqlQuery q = Sql::exec(db, QStringLiteral(
        "SELECT SIS_FTP, SIS_FTPUSR, SIS_FTPPAS, SIS_CODACE, SIS_CODIGO FROM TPD_SISTEM"));
    FtpSettings s;
    // Only the first row is read; with no row, every field keeps its default.
    if (q.next()) {
        s.address = q.value(0).toString().trimmed();
        s.user = q.value(1).toString();
        s.password = q.value(2).toString();
        s.accessCode = q.value(3).toString();
        s.installationId = q.value(4).toInt();
    }
    return s;
}

} // namespace vesk
