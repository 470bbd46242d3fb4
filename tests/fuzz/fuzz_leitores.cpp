// Bytes quaisquer pelo mesmo caminho do cliente da API: corpo -> objeto ->
// cada leitor de resposta. Além de não cair, confere o que os leitores
// prometem (índice válido, séries com listas do mesmo tamanho).
#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>

#include <cstdint>
#include <cstdlib>

#include "nucleo/clienteapi.h"
#include "nucleo/leitores.h"

using namespace zarn;

namespace {

void exigir(bool condicao)
{
    if (!condicao)
        std::abort();
}

void conferirSerie(const SerieMetrica& s)
{
    exigir(s.valores.size() == s.tempos.size());
    (void)s.maximo();
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho)
{
    const QByteArray corpo(reinterpret_cast<const char*>(dados), qsizetype(tamanho));
    const QJsonObject resposta = ClienteApi::lerCorpo(corpo);

    Mapa mapa;
    Catalogos catalogos;
    PrefsMapa prefs;
    lerRespostaMapa(resposta, mapa, catalogos, prefs);
    exigir(mapa.indice.size() <= mapa.nos.size());
    for (auto it = mapa.indice.constBegin(); it != mapa.indice.constEnd(); ++it) {
        const No* no = mapa.no(it.key());
        exigir(no != nullptr && no->chave == it.key());
    }
    lerPrefsSalvas(resposta, prefs);

    QHash<QString, Estado> porNo;
    QHash<int, Enlace> porEnlace;
    lerRespostaEstado(resposta, porNo, porEnlace);
    for (auto it = porEnlace.constBegin(); it != porEnlace.constEnd(); ++it)
        exigir(it.key() == it->codigo);

    (void)lerInventario(resposta);
    (void)lerPainel(resposta);
    (void)lerAlertas(resposta);

    const SeriesDispositivo series = lerSeries(resposta, 7, 24);
    exigir(series.dispositivo == 7 && series.horas == 24);
    conferirSerie(series.cpu);
    conferirSerie(series.memoria);
    conferirSerie(series.trafegoEntrada);
    conferirSerie(series.trafegoSaida);

    // As listas de pontos do consumo chegam em respostas próprias.
    for (const char* chave : {"entrada", "saida", "pontos"}) {
        const SerieMetrica s =
            lerSerieDePontos(resposta.value(QLatin1String(chave)).toArray(), QString());
        conferirSerie(s);
        exigir(s.brutos == s.valores.size());
    }
    return 0;
}
