/*
 * Registers request handlers on a demo server that answer for one device from the device map, the
 * registered sheets and the simulation, with list rows produced by seeded generators. A handler
 * resolves the device code through dispositivoDoMapa, answers 404 when that comes back empty, and
 * otherwise builds a JSON reply. The two POST routes that ask for work only write a time into an
 * EstadoFicha shared by the handlers. The matching GET routes compare that time with the current
 * clock to choose the phase they report, so progress needs no timer and shows only when a client
 * asks again.
 */
#include "servidor/rotasdemo.h"
#include "servidor/servidordemo.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QTimeZone>
#include <QUrlQuery>
#include <cmath>
#include <memory>

// As rotas da ficha do dispositivo: o salvamento da identificação, o estado ao vivo com as linhas dos cartões, o inventário
// (IPs, rotas, clientes Wi-Fi) com o pedido de leitura do sinal, os enlaces do
// dispositivo e a memória da IA com o reconhecimento, que passa pela fila,
// roda uns segundos e reescreve o resumo.
namespace zarn::teste {

namespace {

using L = QLatin1String;

// Quanto tempo um reconhecimento espera na fila e quanto roda.
constexpr qint64 MS_NA_FILA = 4000;
// Counted from the end of the queue wait, so with 4000 ms queued a request is running from 4000 ms
// up to 9999 ms and finished from 10000 ms on.
constexpr qint64 MS_RODANDO = 6000;
// Quanto a leitura forçada do sinal demora no equipamento.
constexpr qint64 MS_LEITURA_FORCADA = 3000;
// Linhas por seção do inventário; a tabela de rotas do roteador passa disto.
constexpr int TETO_LINHAS = 80;
// Pontos das linhas dos cartões.
constexpr int PONTOS_HISTORICO = 60;

// The HTTP status and the short error code travel together. Replies with a sentence for the user
// are built separately in the handlers, under "mensagem" instead of "erro".
RespostaRoteirizada falhaFicha(int status, const QString& erro)
{
    return RespostaRoteirizada::json(QJsonObject{{"ok", false}, {"erro", erro}}, status);
}

// Wall-clock milliseconds since the epoch. Request times, deadlines and the simulation are all
// compared on this one scale.
qint64 agora()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// Folds a missing, non-numeric, overflowing, zero or negative parameter into 0, so "abc" and "-3"
// both become 0 and callers need just the lookup that follows to reject them.
int codigoDaConsulta(const RequisicaoGravada& r, const char* chave)
{
    bool ok = false;
    const int n = QUrlQuery(r.consulta).queryItemValue(QLatin1String(chave)).toInt(&ok);
    return ok && n > 0 ? n : 0;
}

// Sorteio fixo por semente: a mesma lista a cada pedido.
quint32 misturar(quint32 x)
{
    // Alternating shifts and odd multipliers spread a small change in the seed over all 32 bits,
    // which lets callers take several fields from one result. The arithmetic must stay unsigned,
    // since the products rely on wrapping modulo 2^32. A seed of 0 yields 0.
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// O reconhecimento de um dispositivo: quando foi pedido (0 = nenhum) e o que
// o servidor diz depois dele.
struct Reconhecimento {
    // Only the latest request is kept. The parity of rodadas decides how that run ends: run 1
    // succeeds, run 2 fails, run 3 succeeds.
    qint64 pedidoEm = 0;
    int rodadas = 0;
};

// Memory shared by the handlers through a shared_ptr. It lives as long as a handler holds it, and
// nothing here is saved elsewhere.
struct EstadoFicha {
    QHash<int, Reconhecimento> reconhecimentos;
    QHash<int, qint64> leituraForcadaAte; // dispositivo -> fim da leitura pedida
};

// Joins the four numbers as they come, with no range check. Chaining arg works because the
// inserted integers cannot bring in a new % marker.
QString ipDaRede(int a, int b, int c, int d)
{
    return QStringLiteral("%1.%2.%3.%4").arg(a).arg(b).arg(c).arg(d);
}

// IPs e rotas de um roteador de borda: trânsitos, VLANs de clientes, PPPoE e
// a tabela com rotas de clientes e de BGP.
void inventarioRoteador(int codigo, const QString& endereco, QJsonArray& ips, QJsonArray& rotas)
{
    const QStringList oct = endereco.split(QLatin1Char('.'));
    const int base = oct.value(1).toInt();
    ips.append(QJsonObject{{"ip", endereco}, {"prefixo", 24}, {"interface", "vlan100"}, {"dinamico", false}});
    ips.append(QJsonObject{{"ip", ipDaRede(200, 160, 0, 2 + codigo)}, {"prefixo", 30}, {"interface", "sfp-sfpplus1"},
                           {"dinamico", false}});
    ips.append(QJsonObject{{"ip", ipDaRede(187, 45, 1, 2 + codigo)}, {"prefixo", 30}, {"interface", "sfp-sfpplus2"},
                           {"dinamico", false}});
    ips.append(QJsonObject{{"ip", "2804:1a2b:0:10::1"}, {"prefixo", 64}, {"interface", "sfp-sfpplus1"},
                           {"dinamico", false}});
    // The interface has no name here, only an index, so the client must cope with an empty
    // "interface".
    ips.append(QJsonObject{{"ip", "127.0.0.1"}, {"prefixo", 8}, {"interface", ""}, {"indice", 13}, {"dinamico", false}});
    for (int v = 0; v < 24; ++v)
        ips.append(QJsonObject{{"ip", ipDaRede(10, 100 + base, v, 1)}, {"prefixo", 24},
                               {"interface", QStringLiteral("vlan%1").arg(101 + v)}, {"dinamico", false}});
    // Dynamic addresses carry no "prefixo" key at all, unlike the fixed ones above. In total the
    // router gets 5 + 24 + 12 = 41 addresses, below TETO_LINHAS.
    for (int p = 0; p < 12; ++p)
        ips.append(QJsonObject{{"ip", ipDaRede(100, 64, base, 10 + p)}, {"interface",
                               QStringLiteral("pppoe-cliente%1").arg(p + 1)}, {"dinamico", true}});

    rotas.append(QJsonObject{{"destino", "0.0.0.0/0"}, {"gateway", ipDaRede(200, 160, 0, 1 + codigo)},
                             {"interface", "sfp-sfpplus1"}, {"distancia", 1}, {"origem", "estática"}, {"ativa", true}});
    // A second default route with the higher distance 10, marked inactive, so the list holds a
    // standby beside the one in use.
    rotas.append(QJsonObject{{"destino", "0.0.0.0/0"}, {"gateway", ipDaRede(187, 45, 1, 1 + codigo)},
                             {"interface", "sfp-sfpplus2"}, {"distancia", 10}, {"origem", "estática"}, {"ativa", false}});
    for (int v = 0; v < 24; ++v)
        rotas.append(QJsonObject{{"destino", ipDaRede(10, 100 + base, v, 0) + QStringLiteral("/24")}, {"gateway", ""},
                                 {"interface", QStringLiteral("vlan%1").arg(101 + v)}, {"distancia", 0},
                                 {"origem", "conectada"}, {"ativa", true}});
    // Client 8 (p == 7) has its route inactive although its address is still listed.
    for (int p = 0; p < 12; ++p)
        rotas.append(QJsonObject{{"destino", ipDaRede(100, 64, base, 10 + p) + QStringLiteral("/32")}, {"gateway", ""},
                                 {"interface", QStringLiteral("pppoe-cliente%1").arg(p + 1)}, {"distancia", 0},
                                 {"origem", "conectada"}, {"ativa", p != 7}});
    // These 60 rows bring the table to 2 + 24 + 12 + 60 = 98, past the limit of 80. They are
    // appended last, so they are what the inventory handler cuts: the first 22 stay and 18 go.
    for (int b = 0; b < 60; ++b) {
        // Multiplying the code by 1000 leaves room for the 60 row numbers, so neighbouring devices
        // do not share seeds.
        const quint32 s = misturar(quint32(codigo * 1000 + b));
        // Gives a prefix from 16 to 24. Since the last two octets are written as 0, no host bit is
        // ever set in the destination.
        const int prefixo = 16 + int(s % 9);
        // First octet from 128 to 223, which keeps these routes clear of the 10.x and 100.64.x
        // rows above and below the multicast range.
        const int a = 128 + int((s >> 8) % 96);
        rotas.append(QJsonObject{
            {"destino", ipDaRede(a, int((s >> 4) % 256), 0, 0) + QStringLiteral("/%1").arg(prefixo)},
            {"gateway", b % 3 == 0 ? ipDaRede(187, 45, 1, 1 + codigo) : ipDaRede(200, 160, 0, 1 + codigo)},
            {"interface", b % 3 == 0 ? "sfp-sfpplus2" : "sfp-sfpplus1"},
            {"distancia", 20},
            {"origem", "bgp"},
            {"ativa", b % 3 != 0},
        });
    }
}

// Clientes Wi-Fi de um ponto de acesso ou rádio: sinal, CCQ e tráfego que
// andam com o tempo, para a tela ter o que mostrar a cada leitura.
QJsonArray clientesWifi(int codigo, int quantos, bool ptmp, qint64 agoraMs)
{
    // Two halves of six names: the first for access points, the second for point-to-multipoint
    // links. The sixth of each half is empty, so some clients arrive without identification.
    // Changing the size of a half means changing the offset and the modulus used below.
    static const QStringList nomes{
        QStringLiteral("notebook-recepcao"), QStringLiteral("celular-visitante"), QStringLiteral("tablet-sala2"),
        QStringLiteral("impressora-wifi"),   QStringLiteral("tv-espera"),        QStringLiteral(""),
        QStringLiteral("cpe-sitio-aurora"),  QStringLiteral("cpe-fazenda-sol"),  QStringLiteral("cpe-granja-oeste"),
        QStringLiteral("cpe-posto-br"),      QStringLiteral("cpe-escola-rural"), QStringLiteral(""),
    };
    QJsonArray lista;
    // A counter that advances every 5 seconds. Two reads within the same step see the same
    // signals.
    const qint64 passo = agoraMs / 5000;
    for (int i = 0; i < quantos; ++i) {
        // Depends only on device and position, so a client keeps its MAC, base signal and traffic
        // between requests; just the terms based on the clock move.
        const quint32 s = misturar(quint32(codigo * 97 + i));
        // Swing of -2 to +2 dB. The factor 31 is larger than the client counts used here (14 at
        // most), so one client's seed in a step is not reused by another in the next.
        const int oscila = int(misturar(quint32(passo * 31 + i)) % 5) - 2;
        // Ranges from -50 to -85. The SNR and CCQ below derive from it: at -70 the SNR is 35,
        // ccq_tx is 60 and ccq_rx is 58.
        const int sinal = -52 - int(s % 32) + oscila;
        // The base is 50 to 999, scaled to 150 thousand to about 3 million for an access point and
        // 2 to about 40 million for a link. The throughput then reports 50% to 70% of it,
        // following the size of the swing.
        const double tx = double(50 + (s >> 6) % 950) * 1000.0 * (ptmp ? 40 : 3);
        const double rx = tx * 0.3;
        // The last octet is the client's position, which makes the addresses unique within a list
        // even if the hashed octets coincide. Width 2 with a zero fill keeps each octet at two
        // digits.
        const QString mac = QStringLiteral("%1:%2:%3:%4:%5:%6")
                                .arg(0x4c, 2, 16, QLatin1Char('0'))
                                .arg(0x5e, 2, 16, QLatin1Char('0'))
                                .arg(codigo % 256, 2, 16, QLatin1Char('0'))
                                .arg((s >> 8) % 256, 2, 16, QLatin1Char('0'))
                                .arg((s >> 16) % 256, 2, 16, QLatin1Char('0'))
                                .arg(i, 2, 16, QLatin1Char('0'))
                                .toUpper();
        QJsonObject c{
            {"mac", mac},
            {"identificacao", nomes.value((ptmp ? 6 : 0) + i % 6)},
            {"ip", i % 4 == 3 ? QString() : ipDaRede(192, 168, ptmp ? 50 : 10, 100 + i)},
            {"interface", ptmp ? "wlan1" : (i % 2 ? "wlan2" : "wlan1")},
            {"sinal", sinal},
            {"sinal_ch0", sinal - 1},
            {"sinal_ch1", sinal + 2},
            {"snr", 95 + sinal + 10},
            {"ccq_tx", qBound(20, 130 + sinal, 100)},
            {"ccq_rx", qBound(20, 128 + sinal, 100)},
            {"throughput_tx", std::round(tx * (0.5 + 0.1 * std::abs(oscila)))},
            {"throughput_rx", std::round(rx)},
            {"bytes_tx", double(s % 900) * 1024 * 1024 * 7 + double(agoraMs % 100000)},
            {"bytes_rx", double(s % 400) * 1024 * 1024 * 3},
            {"tempo", double(3600 + s % 400000)},
        };
        // The two kinds of client have different shapes: links bring the remote side and rates as
        // text, access-point clients bring rates as numbers in bits per second.
        if (ptmp) {
            c.insert("sinal_remoto", sinal - 3);
            c.insert("distancia", 1 + int(s % 14));
            c.insert("retx", int(s % 9));
            c.insert("versao", "7.14.2");
            c.insert("taxa_tx_texto", "130Mbps-20MHz/2S");
            c.insert("taxa_rx_texto", i % 2 ? "117Mbps-20MHz/2S" : "130Mbps-20MHz/2S");
        } else {
            c.insert("taxa_tx", 144.4e6);
            c.insert("taxa_rx", i % 3 ? 72.2e6 : 144.4e6);
        }
        // The key is removed, not set to null, while the per-chain signals stay. This needs at
        // least six clients, so the single client of a CPE always has its signal.
        if (i == 5)
            c.remove("sinal"); // um cliente que ainda não mediu
        lista.append(c);
    }
    return lista;
}

}

// The handlers keep the raw pointer to `demo`, so it must still exist whenever one of them runs.
// The small lambdas are copied into the handlers and read the demo's data at each request, not at
// registration.
void registrarDemoFicha(ServidorDemo& demo)
{
    auto estado = std::make_shared<EstadoFicha>();
    ServidorDemo* d = &demo;
    const QString GET = QStringLiteral("GET");
    const QString POST = QStringLiteral("POST");

    // O cadastro de um dispositivo do mapa; vazio quando não existe.
    auto fichaDe = [d](int codigo) { return d->m_cadastro.value(QString::number(codigo)).toObject(); };
    // Works by exclusion: any profile other than these two may edit, including an empty one. It is
    // evaluated per request, so a change of user takes effect at once.
    auto podeEditar = [d] {
        const QString perfil = d->m_dadosUsuario.value(L("permissao")).toString();
        return perfil != L("VISITANTE") && perfil != L("SOMENTE_LEITURA");
    };

    // "/app/dispositivo_cadastro.php", que a identificação lê, é a do cadastro
    // de dispositivos (democadastros.cpp): a mesma ficha, lida do mapa.

    demo.rotaManipulador(POST, QStringLiteral("/app/dispositivo_basico_salvar.php"),
                         [d, podeEditar](const RequisicaoGravada& r) {
        const QJsonObject corpo = r.json();
        const int codigo = corpo.value(L("codigo")).toInt();
        const QString nome = corpo.value(L("nome")).toString().trimmed();
        const QString endereco = corpo.value(L("endereco")).toString().trimmed();
        // Permission is checked before the lookup here, so a read-only profile gets 403 even for a
        // code that does not exist.
        if (!podeEditar())
            return falhaFicha(403, QStringLiteral("sem_permissao"));
        // The type test matters because toInt turns a code sent as text, such as "12", into 0
        // without complaint.
        if (!corpo.value(L("codigo")).isDouble() || d->dispositivoDoMapa(codigo).isEmpty())
            return falhaFicha(404, QStringLiteral("nao_encontrado"));
        if (nome.isEmpty())
            return RespostaRoteirizada::json(QJsonObject{{"ok", false}, {"mensagem", "Informe o nome."}}, 400);
        // Edits happen on a local array and reach the demo only through trocarLista below.
        QJsonArray lista = d->lista(QStringLiteral("dispositivos"));
        for (int i = 0; i < lista.size(); ++i) {
            // This is a copy of the element, hence the replace after the edit. Starting from the
            // existing object preserves the fields this form does not send. An empty address is
            // accepted and stored as such.
            QJsonObject o = lista.at(i).toObject();
            if (o.value(L("codigo")).toInt() != codigo)
                continue;
            o.insert(QStringLiteral("nome"), nome);
            o.insert(QStringLiteral("endereco"), endereco);
            lista.replace(i, o);
        }
        d->trocarLista(QStringLiteral("dispositivos"), lista);
        return RespostaRoteirizada::json(QJsonObject{{"ok", true}, {"nome", nome}, {"endereco", endereco}});
    });

    // Memória da IA. O reconhecimento pedido fica uns segundos na fila (o
    // servidor ainda diz o estado de antes), roda, e termina com resumo novo.
    demo.rotaManipulador(GET, QStringLiteral("/app/dispositivo.php"),
                         [d, estado, fichaDe, podeEditar](const RequisicaoGravada& r) {
        const int codigo = codigoDaConsulta(r, "codigo");
        const QJsonObject no = d->dispositivoDoMapa(codigo);
        if (no.isEmpty())
            return falhaFicha(404, QStringLiteral("nao_encontrado"));
        const QJsonObject ficha = fichaDe(codigo);
        const bool temSsh = ficha.value(L("coleta")).toObject().value(L("acesso_ssh")).toBool();
        // Starting point taken from the sheet: any recorded reconnaissance counts as finished,
        // none leaves the status empty. The phases below override it when a request exists.
        QString situacao = ficha.value(L("reconhecimento")).toString().isEmpty() ? QString() : QStringLiteral("CONCLUIDO");
        QString memoria = ficha.value(L("memoria_ia")).toString();
        QString erro;
        // value() returns a default for an unknown device and does not insert an entry, so reading
        // never creates state.
        const Reconhecimento rec = estado->reconhecimentos.value(codigo);
        bool naFila = false;
        if (rec.pedidoEm > 0) {
            const qint64 passou = agora() - rec.pedidoEm;
            // Only the flag changes here; status and summary remain those of the sheet, even if an
            // earlier request had ended differently.
            if (passou < MS_NA_FILA) {
                naFila = true;
            } else if (passou < MS_NA_FILA + MS_RODANDO) {
                situacao = QStringLiteral("EM_ANDAMENTO");
            } else if (rec.rodadas % 2 == 0) {
                // Um a cada dois reconhecimentos falha, para a tela mostrar os dois fins.
                situacao = QStringLiteral("ERRO");
                // The summary is left untouched on failure, so the client receives the error
                // together with the sheet's own text.
                erro = QStringLiteral("SSH recusou a chave do coletor (Permission denied, publickey).");
            } else {
                situacao = QStringLiteral("CONCLUIDO");
                // Composed again at each read and never written back to the sheet, so notes from
                // successive runs do not pile up. The finish time is the request time plus 10
                // seconds, which keeps the text identical between reads.
                memoria = QStringLiteral("%1\n\nReconhecimento nº %2, em %3: configuração lida por SSH; "
                                         "nenhuma mudança estrutural desde o anterior.")
                              .arg(memoria.isEmpty() ? QStringLiteral("Equipamento lido pela primeira vez.") : memoria)
                              .arg(rec.rodadas)
                              .arg(QDateTime::fromMSecsSinceEpoch(rec.pedidoEm + MS_NA_FILA + MS_RODANDO)
                                       .toString(QStringLiteral("dd/MM HH:mm")));
            }
        }
        QJsonObject acoes{{"assistente_ia", true}};
        // The order sets which reason wins: lack of permission hides the queue message. In the
        // last case a refusal for missing SSH or address goes out without a reason.
        if (!podeEditar()) {
            acoes.insert("reconhecer", false);
            acoes.insert("motivo_reconhecer", "Seu perfil não pede reconhecimento.");
        } else if (naFila) {
            acoes.insert("reconhecer", false);
            acoes.insert("motivo_reconhecer", "Já há um reconhecimento na fila deste equipamento.");
        } else {
            acoes.insert("reconhecer", temSsh && !no.value(L("endereco")).toString().isEmpty());
        }
        return RespostaRoteirizada::json(QJsonObject{
            {"ok", true},
            {"dispositivo", QJsonObject{
                 {"codigo", codigo},
                 {"nome", no.value(L("nome"))},
                 {"endereco", no.value(L("endereco"))},
                 {"tem_ssh", temSsh},
                 {"reconhecimento", situacao},
                 {"memoria_ia", memoria},
                 {"reconhecimento_erro", erro},
             }},
            {"acoes", acoes},
        });
    });

    demo.rotaManipulador(POST, QStringLiteral("/app/reconhecer.php"),
                         [d, estado, fichaDe, podeEditar](const RequisicaoGravada& r) {
        const int codigo = r.json().value(L("codigo")).toInt();
        const QJsonObject no = d->dispositivoDoMapa(codigo);
        if (no.isEmpty())
            return falhaFicha(404, QStringLiteral("nao_encontrado"));
        if (!podeEditar())
            return falhaFicha(403, QStringLiteral("sem_permissao"));
        if (!fichaDe(codigo).value(L("coleta")).toObject().value(L("acesso_ssh")).toBool())
            return RespostaRoteirizada::json(
                QJsonObject{{"ok", false}, {"mensagem", "O dispositivo não tem acesso por SSH."}}, 400);
        // operator[] creates the entry on first use and returns a reference, so the writes below
        // land in the shared hash. A new entry has pedidoEm 0 and passes the guard.
        Reconhecimento& rec = estado->reconhecimentos[codigo];
        // Refuses a second request for the full 10 seconds of queue and run. Once that time has
        // passed a new one is accepted, whether the last run succeeded or failed.
        if (rec.pedidoEm > 0 && agora() - rec.pedidoEm < MS_NA_FILA + MS_RODANDO)
            return RespostaRoteirizada::json(
                QJsonObject{{"ok", false}, {"mensagem", "Já há um reconhecimento na fila."}}, 409);
        // Restarts the clock that the GET route reads; together with the incremented count this
        // fixes both the timing and the outcome of the run.
        rec.pedidoEm = agora();
        ++rec.rodadas;
        return RespostaRoteirizada::json(QJsonObject{{"ok", true}, {"na_fila", true}});
    });

    // Estado ao vivo: o da simulação, mais o armazenamento e as linhas dos cartões.
    demo.rotaManipulador(GET, QStringLiteral("/app/estado_ao_vivo.php"), [d, fichaDe](const RequisicaoGravada& r) {
        const int codigo = codigoDaConsulta(r, "dispositivo");
        const QJsonObject no = d->dispositivoDoMapa(codigo);
        if (no.isEmpty())
            return falhaFicha(404, QStringLiteral("nao_encontrado"));
        // One instant for the whole reply, so the simulation, the update time and the chart points
        // agree.
        const qint64 t = agora();
        const QJsonObject vivo = d->m_simulacao.estadoJson(codigo, t);
        const QJsonObject ficha = fichaDe(codigo);
        const QJsonObject coleta = ficha.value(L("coleta")).toObject();
        const QString status = vivo.value(L("status")).toString();
        QJsonObject estadoJson{{"status", status}};
        QJsonObject series;
        // Without a status or with a null age there is no "atualizado". Otherwise the age is
        // subtracted from now: 30 seconds means t - 30000 ms, written in UTC with no zone suffix.
        if (!status.isEmpty() && !vivo.value(L("idade_seg")).isNull()) {
            const qint64 idade = vivo.value(L("idade_seg")).toInteger();
            estadoJson.insert("atualizado", QDateTime::fromMSecsSinceEpoch(t - idade * 1000, QTimeZone::utc())
                                                .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        }
        for (const char* k : {"cpu", "memoria", "latencia"})
            estadoJson.insert(QLatin1String(k), vivo.value(QLatin1String(k)));
        // Fixed per device, between 20 and 89: code 3 gives 20 + 111 % 70 = 61. It is sent only
        // when there is a CPU reading, so a device without data does not show a lone storage
        // figure.
        const double disco = 20 + (codigo * 37) % 70;
        if (!vivo.value(L("cpu")).isNull())
            estadoJson.insert("armazenamento", disco);
        // As linhas: o valor de agora com um passeio para trás, uma amostra por minuto.
        auto linha = [codigo, t](double atual, double amplitude, double teto, int semente) {
            // Runs from the oldest point to the newest, 59 minutes ago to now, and the last is
            // exactly the current value so the line ends on the number shown on the card.
            QJsonArray a;
            for (int i = PONTOS_HISTORICO - 1; i >= 0; --i) {
                const double onda = std::sin((t / 60000.0 - i) / 7.0 + codigo + semente);
                // The noise is seeded by the absolute minute, not by the position, so as time
                // passes a point keeps its noise and moves left instead of the line being redrawn
                // at random.
                const double ruido = double(misturar(quint32(codigo * 131 + semente * 17 + (t / 60000 - i))) % 100) / 100.0;
                // Wave and noise together stay within one amplitude: 0.7 plus at most 0.3. A CPU
                // at 50 with amplitude 12 therefore ranges from 38 to 62, and the clamp only acts
                // near 0 or the ceiling.
                a.append(i == 0 ? atual : qBound(0.0, atual + amplitude * (0.7 * onda + 0.6 * (ruido - 0.5)), teto));
            }
            return a;
        };
        // For any other status "series" goes out as an empty object, so clients must not expect
        // the keys. The last argument differs per line so that the four do not move in step.
        if (status == L("online")) {
            series.insert("cpu", linha(vivo.value(L("cpu")).toDouble(), 12, 100, 1));
            series.insert("memoria", linha(vivo.value(L("memoria")).toDouble(), 5, 100, 2));
            series.insert("armazenamento", linha(disco, 0.4, 100, 3));
            series.insert("latencia", linha(vivo.value(L("latencia")).toDouble(), 3, 1e6, 4));
        }
        const int interfaces = int(d->interfacesDe(codigo).size());
        const QString tipo = d->rotuloDoTipo(no.value(L("tipo")).toString());
        return RespostaRoteirizada::json(QJsonObject{
            {"ok", true},
            {"estado", estadoJson},
            {"series", series},
            {"cadastro", QJsonObject{
                 {"tipo", tipo},
                 {"endereco", no.value(L("endereco"))},
                 {"rede", d->nomeNaLista(QStringLiteral("redes"), no.value(L("rede")).toInt())},
                 {"sala", d->nomeNaLista(QStringLiteral("salas"), no.value(L("sala")).toInt())},
                 {"metodo", coleta.value(L("metodo"))},
                 {"snmp_versao", coleta.value(L("snmp_versao"))},
                 {"ssh", coleta.value(L("acesso_ssh"))},
                 {"ssh_porta", coleta.value(L("ssh_porta"))},
                 {"monitorado", no.value(L("monitorado"))},
                 {"intervalo_seg", coleta.value(L("intervalo_seg"))},
                 {"reconhecimento", ficha.value(L("reconhecimento"))},
                 {"interfaces", interfaces},
             }},
        });
    });

    demo.rotaManipulador(GET, QStringLiteral("/app/inventario_ao_vivo.php"),
                         [d, estado](const RequisicaoGravada& r) {
        const int codigo = codigoDaConsulta(r, "dispositivo");
        const QJsonObject no = d->dispositivoDoMapa(codigo);
        if (no.isEmpty())
            return falhaFicha(404, QStringLiteral("nao_encontrado"));
        const qint64 t = agora();
        const SimulacaoDemo::Dispositivo* sim = d->m_simulacao.dispositivo(codigo);
        // `sim` may be null, and the short-circuit protects the access to its profile. New and
        // unmonitored devices count as never read, which leaves their lists empty and omits
        // "idade_seg".
        const bool coletado = sim && sim->perfil != SimulacaoDemo::Perfil::Novo
                              && sim->perfil != SimulacaoDemo::Perfil::NaoMonitorado;
        const bool noAr = sim && sim->status == L("online");
        const QString tipo = no.value(L("tipo")).toString();
        const QString endereco = no.value(L("endereco")).toString();
        const bool temWifi = tipo == L("ACCESS_POINT") || tipo == L("RADIO") || tipo == L("CPE");

        QJsonObject resposta{{"ok", true}, {"tem_wifi", temWifi}, {"teto", TETO_LINHAS}};
        QJsonArray ips, rotas, wifi;
        if (coletado) {
            if (tipo == L("ROTEADOR")) {
                inventarioRoteador(codigo, endereco, ips, rotas);
            } else {
                // Other device types get a small fixed set, with a few extra addresses according
                // to the type, far below the limit.
                ips.append(QJsonObject{{"ip", endereco}, {"prefixo", 24},
                                       {"interface", tipo == L("SWITCH") ? "vlan10" : "eth0"}, {"dinamico", false}});
                if (tipo == L("SERVIDOR") || tipo == L("STORAGE")) {
                    ips.append(QJsonObject{{"ip", "172.17.0.1"}, {"prefixo", 16}, {"interface", "docker0"},
                                           {"dinamico", false}});
                    ips.append(QJsonObject{{"ip", "fe80::1"}, {"prefixo", 64}, {"interface", "eth0"}, {"dinamico", false}});
                }
                if (tipo == L("CPE"))
                    ips.append(QJsonObject{{"ip", "100.64.9.77"}, {"prefixo", 32}, {"interface", "pppoe-out1"},
                                           {"dinamico", true}});
                const QStringList o = endereco.split(QLatin1Char('.'));
                const QString gateway = QStringLiteral("%1.%2.%3.1").arg(o.value(0), o.value(1), o.value(2));
                rotas.append(QJsonObject{{"destino", "0.0.0.0/0"}, {"gateway", gateway}, {"interface", "eth0"},
                                         {"distancia", 1}, {"origem", "estática"}, {"ativa", true}});
                rotas.append(QJsonObject{{"destino", QStringLiteral("%1.%2.%3.0/24").arg(o.value(0), o.value(1), o.value(2))},
                                         {"gateway", ""}, {"interface", "eth0"}, {"distancia", 0},
                                         {"origem", "conectada"}, {"ativa", true}});
            }
            // Clients are listed only while the device is online, whereas addresses and routes
            // remain from the last reading. Radios and CPEs use the link form of the client.
            if (temWifi && noAr) {
                const int quantos = tipo == L("ACCESS_POINT") ? 14 : tipo == L("RADIO") ? 9 : 1;
                wifi = clientesWifi(codigo, quantos, tipo != L("ACCESS_POINT"), t);
            }
            // Online, the age cycles from 0 to 44 seconds as if readings were periodic. Offline,
            // it grows from the moment the simulation changed status.
            resposta.insert("idade_seg", noAr ? double((t / 1000) % 45) : double(sim ? (t - sim->desdeMs) / 1000 : 0));
        }
        // Como o servidor: corta a lista longa e avisa qual seção cortou.
        if (rotas.size() > TETO_LINHAS) {
            // Cuts from the end, so the default and connected routes at the front survive. Only
            // the routes can exceed the limit with the lists built here.
            while (rotas.size() > TETO_LINHAS)
                rotas.removeLast();
            resposta.insert("truncado", QJsonArray{"rotas"});
        }
        resposta.insert("ips", ips);
        resposta.insert("rotas", rotas);
        resposta.insert("wifi", wifi);
        const qint64 ate = estado->leituraForcadaAte.value(codigo);
        // The deadline alone is not enough: an offline device keeps its request pending until it
        // returns. Asked at 10000 ms, the deadline is 13000; a read at 12000 is pending, one at
        // 13000 is done if the device is online.
        const bool pendente = ate > 0 && (t < ate || !noAr);
        // The finished request is dropped by the read that first sees it complete, so later reads
        // find no deadline and report nothing pending.
        if (ate > 0 && !pendente)
            estado->leituraForcadaAte.remove(codigo);
        resposta.insert("forcado_pendente", pendente);
        // Limited to devices that are read at all; one that is new or unmonitored is not reported
        // as a timeout.
        resposta.insert("erro_coleta", coletado && !noAr ? QStringLiteral("timeout: o equipamento não respondeu ao SNMP")
                                                         : QString());
        return RespostaRoteirizada::json(resposta);
    });

    demo.rotaManipulador(POST, QStringLiteral("/app/inventario_forcar.php"),
                         [d, estado, podeEditar](const RequisicaoGravada& r) {
        const int codigo = r.json().value(L("dispositivo")).toInt();
        if (d->dispositivoDoMapa(codigo).isEmpty())
            return falhaFicha(404, QStringLiteral("nao_encontrado"));
        if (!podeEditar())
            return falhaFicha(403, QStringLiteral("sem_permissao"));
        // A repeated request replaces the deadline and restarts the 3 seconds; unlike the
        // reconnaissance, it is not refused while another is pending.
        estado->leituraForcadaAte.insert(codigo, agora() + MS_LEITURA_FORCADA);
        return RespostaRoteirizada::json(QJsonObject{{"ok", true}});
    });

    demo.rotaManipulador(GET, QStringLiteral("/app/enlaces_dispositivo.php"), [d](const RequisicaoGravada& r) {
        const int codigo = codigoDaConsulta(r, "dispositivo");
        if (d->dispositivoDoMapa(codigo).isEmpty())
            return falhaFicha(404, QStringLiteral("nao_encontrado"));
        // Built once per request so each link finds its label without searching the catalogue. A
        // type missing from it shows its raw value.
        QHash<QString, QString> rotulos;
        for (const QJsonValue& v : d->catalogos().value(L("tipos_enlace")).toArray())
            rotulos.insert(v.toObject().value(L("valor")).toString(), v.toObject().value(L("rotulo")).toString());
        QJsonArray enlaces;
        for (const QJsonValue& v : d->lista(QStringLiteral("conexoes"))) {
            const QJsonObject e = v.toObject();
            const QJsonValue origem = e.value(L("origem"));
            const QJsonValue destino = e.value(L("destino"));
            // Either end may be the device. isDouble comes first because toInt turns a non-numeric
            // end into 0, which must not be compared as if it were a code.
            if (!(origem.isDouble() && origem.toInt() == codigo) && !(destino.isDouble() && destino.toInt() == codigo))
                continue;
            const QString tipo = e.value(L("tipo")).toString();
            // Interface and description are filled only for monitored links; the others send empty
            // strings, so the keys are present in both cases.
            const bool medido = e.value(L("monitorar")).toBool();
            enlaces.append(QJsonObject{
                {"codigo", e.value(L("codigo"))},
                {"origem", d->nomeDaPonta(origem)},
                {"destino", d->nomeDaPonta(destino)},
                {"tipo", tipo},
                {"tipo_rotulo", rotulos.value(tipo, tipo)},
                {"interface", medido ? e.value(L("if_nome")).toString() : QString()},
                {"descricao", medido ? QStringLiteral("medido em %1").arg(d->nomeDaPonta(e.value(L("if_dispositivo"))))
                                     : QString()},
            });
        }
        return RespostaRoteirizada::json(QJsonObject{{"ok", true}, {"enlaces", enlaces}});
    });
}

} // namespace zarn::teste
