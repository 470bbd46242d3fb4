/*
 * Turns the server's version reply into an InfoVersao without failing: an absent or wrongly typed
 * value ends up as empty text, false or zero. lerInfoVersao walks the nested objects and takes
 * texts and sizes through the two local helpers.
 */
#include "janela/infoversao.h"

#include <QJsonValue>
#include <cmath>
#include <limits>

namespace zarn {

namespace {

QString texto(const QJsonObject& o, const char* chave)
{
    const QJsonValue v = o.value(QLatin1String(chave));
    return v.isString() ? v.toString() : QString();
}

// The fraction is dropped, so 1024.9 gives 1024; a size sent as text, such as "1024", is not a
// number here and gives 0.
qint64 tamanhoDe(const QJsonValue& v)
{
    if (!v.isDouble())
        return 0;
    const double d = std::trunc(v.toDouble());
    // Um número absurdo não vira comportamento indefinido na conversão.
    if (!std::isfinite(d) || std::fabs(d) >= double(std::numeric_limits<qint64>::max()))
        return 0;
    return qint64(d);
}

}

InfoVersao lerInfoVersao(const QJsonObject& resposta)
{
    InfoVersao info;
    info.ok = resposta.value(QLatin1String("ok")).toBool(false);
    info.versaoServidor = texto(resposta.value(QLatin1String("servidor")).toObject(), "versao").trimmed();
    const QJsonObject apps = resposta.value(QLatin1String("apps")).toObject();
    info.versaoApp = texto(apps, "versao").trimmed();
    info.versaoMinima = texto(apps, "minima").trimmed();
    const QJsonObject downloads = apps.value(QLatin1String("downloads")).toObject();
    for (auto it = downloads.constBegin(); it != downloads.constEnd(); ++it) {
        const QJsonObject d = it.value().toObject();
        InfoVersao::Download dl;
        dl.url = texto(d, "url");
        // A platform without a URL stays out of the list, so an entry found there has an address
        // to download from.
        if (dl.url.isEmpty())
            continue;
        dl.sha256 = texto(d, "sha256").trimmed();
        dl.tamanho = tamanhoDe(d.value(QLatin1String("tamanho")));
        info.downloads.insert(it.key(), dl);
    }
    return info;
}

}
