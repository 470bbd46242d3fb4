// O consumo dos enlaces e a conversa com o agente de IA de cada dispositivo.
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QMutex>
#include <QRegularExpression>
#include <QUrlQuery>

#include <cmath>
#include <memory>

#include "servidor/rotasdemo.h"
#include "servidor/servidordemo.h"

namespace zarn::teste {

namespace {

using L = QLatin1String;

constexpr qint64 MINUTO = 60;
constexpr qint64 HORA = 3600;
// Até esta janela o consumo vem cru, uma amostra por minuto; acima, agregado.
constexpr qint64 JANELA_CRUA = 48 * HORA;
// Counted in UTF-16 units on the trimmed text; a request of exactly 2000 still passes.
constexpr int MAX_PEDIDO = 2000;

// Every refusal in these handlers leaves through here, so the body has the same shape whatever the
// HTTP status: ok false plus a message. Successful replies carry ok true.
RespostaRoteirizada falha(int status, const QString& mensagem)
{
    return RespostaRoteirizada::json(QJsonObject{{"ok", false}, {"mensagem", mensagem}}, status);
}

// Folds absent, non-numeric, zero and negative values into 0, so callers need a single test for
// "no usable number". "8" gives 8, while "-3" and "abc" give 0.
int inteiroDaConsulta(const QUrlQuery& q, const QString& chave)
{
    bool ok = false;
    const int n = q.queryItemValue(chave).toInt(&ok);
    return ok && n > 0 ? n : 0;
}

qint64 agoraMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// ------------------------------------------------------------ consumo

// Ruído determinístico em [-1, 1] para (semente, instante).
double ruido(quint64 semente, qint64 instante)
{
    // Unsigned arithmetic wraps on overflow, which is what the mixing relies on. The same pair
    // gives the same value on each call, so reloading a chart doesn't redraw its past.
    quint64 x = semente * 0x9E3779B97F4A7C15ull ^ quint64(instante) * 0xBF58476D1CE4E5B9ull;
    x ^= x >> 31;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 29;
    // The remainder runs from 0 to 20000, so a remainder of 5000 becomes 0.5 - 1 = -0.5.
    return double(x % 20001) / 10000.0 - 1.0;
}

// O Coletor ficou parado nesse minuto? Duas quedas por dia, fixas por enlace:
// uma curta de madrugada (12 min) e, dia sim dia não, uma de 40 min à tarde.
bool coletorParado(int enlace, qint64 instante)
{
    // Local time, the same basis on which consumoPorMinuto parses the series, so the outages stay
    // at the same wall-clock hour.
    const QDateTime quando = QDateTime::fromSecsSinceEpoch(instante);
    const int minutoDoDia = quando.time().hour() * 60 + quando.time().minute();
    // The link number spreads the start between 03:05 and 03:54. Link 3 gives 185 + 21 = 206, so
    // it is stopped from 03:26 through 03:37; the end minute is exclusive.
    const int madrugada = 3 * 60 + 5 + (enlace * 7) % 50;
    if (minutoDoDia >= madrugada && minutoDoDia < madrugada + 12)
        return true;
    const int tarde = 15 * 60 + (enlace * 13) % 90;
    // Adding the link number to the day count makes odd and even links lose their afternoon on
    // alternate days. On its days link 3 starts at 900 + 39 = 939, which is 15:39, and resumes at
    // 16:19.
    const bool diaDeQueda = (quando.date().toJulianDay() + enlace) % 2 == 0;
    return diaDeQueda && minutoDoDia >= tarde && minutoDoDia < tarde + 40;
}

// Valor entre os pontos de 5 min da simulação, no instante t (linear).
double interpolar(const QJsonArray& pontos, const QList<qint64>& tempos, qint64 t)
{
    // Expects tempos in ascending order and index-aligned with pontos. Instants outside the range
    // take the value of the nearest end instead of being extrapolated.
    if (tempos.isEmpty())
        return 0;
    // Finds the first point at or after t, so t lies between points i - 1 and i. An exact hit on a
    // point yields f = 1 and returns that point's own value.
    qsizetype i = std::lower_bound(tempos.cbegin(), tempos.cend(), t) - tempos.cbegin();
    if (i <= 0)
        return pontos.at(0).toObject().value(L("v")).toDouble();
    if (i >= tempos.size())
        return pontos.at(tempos.size() - 1).toObject().value(L("v")).toDouble();
    const double a = pontos.at(i - 1).toObject().value(L("v")).toDouble();
    const double b = pontos.at(i).toObject().value(L("v")).toDouble();
    // With points of 100 at second 0 and 200 at second 300, t = 60 gives f = 0.2 and a result of
    // 120. The qMax keeps the divisor from being zero.
    const double f = double(t - tempos.at(i - 1)) / double(qMax<qint64>(1, tempos.at(i) - tempos.at(i - 1)));
    return a + (b - a) * f;
}

// As janelas curtas ficam com uma amostra por minuto (a simulação dá uma a
// cada 5 min com o ritmo do dia; o minuto a minuto é a curva entre elas com um
// pouco de ruído), menos os minutos em que o Coletor estava parado.
QJsonObject consumoPorMinuto(const QJsonObject& base, int enlace, qint64 inicio, qint64 termino)
{
    const QJsonObject series = base.value(L("series")).toObject();
    const QJsonArray entrada5 = series.value(L("entrada")).toArray();
    const QJsonArray saida5 = series.value(L("saida")).toArray();
    QList<qint64> tempos;
    // The times are read from the incoming series only and reused for the outgoing one, so both
    // series must have their points at the same instants.
    for (const auto& v : entrada5)
        tempos << QDateTime::fromString(v.toObject().value(L("t")).toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                      .toSecsSinceEpoch();
    QJsonArray entrada, saida;
    double totalE = 0, totalS = 0, maxE = 0, maxS = 0;
    if (!tempos.isEmpty()) {
        // Rounds the start up to a whole minute so samples fall on the same instants whichever
        // second the window opens: 125 becomes 180, and 120 stays 120.
        const qint64 primeiro = ((inicio + MINUTO - 1) / MINUTO) * MINUTO;
        for (qint64 t = primeiro; t <= termino; t += MINUTO) {
            // Stopped minutes are left out rather than written as zero, so they show up as gaps
            // and don't count as samples in the summary.
            if (t < tempos.first() || coletorParado(enlace, t))
                continue;
            const double e = std::max(0.0, std::round(interpolar(entrada5, tempos, t) *
                                                      (1 + 0.05 * ruido(quint64(enlace), t))));
            // The seed is shifted by 77 so the outgoing noise doesn't copy the incoming one minute
            // by minute. The noise moves a value by at most 5%: 1,000,000 with noise -0.5 becomes
            // 975,000.
            const double s = std::max(0.0, std::round(interpolar(saida5, tempos, t) *
                                                      (1 + 0.05 * ruido(quint64(enlace) + 77, t))));
            const QString hora = SimulacaoDemo::textoHora(QDateTime::fromSecsSinceEpoch(t));
            entrada.append(QJsonObject{{"t", hora}, {"v", e}});
            saida.append(QJsonObject{{"t", hora}, {"v", s}});
            // The values are bits per second held for one minute, hence times 60 and divided by 8:
            // 8000 bps adds 60,000 bytes.
            totalE += e * MINUTO / 8;
            totalS += s * MINUTO / 8;
            maxE = std::max(maxE, e);
            maxS = std::max(maxS, s);
        }
    }
    const qsizetype n = entrada.size();
    // The average divides by the minutes actually sampled, not by the window length, so outages
    // don't pull it down. With no samples it is 0, avoiding a division by zero.
    auto resumo = [n](double total, double maximo) {
        return QJsonObject{{"total_bytes", std::round(total)},
                           {"media_bps", n ? std::round(total * 8 / double(n * MINUTO)) : 0.0},
                           {"max_bps", maximo}};
    };
    return QJsonObject{
        {"ok", true},
        {"series", QJsonObject{{"entrada", entrada}, {"saida", saida}}},
        {"resumo", QJsonObject{{"amostras", double(n)}, {"entrada", resumo(totalE, maxE)}, {"saida", resumo(totalS, maxS)}}},
        {"bucket", QStringLiteral("raw")},
    };
}

// ------------------------------------------------------------ agente

struct Interacao {
    // One request and its progress. PENDENTE goes to RESPONDIDA, or to AGUARDA_APROVACAO, which
    // ends in RECUSADA or continues through APROVADA and EXECUTANDO to EXECUTADA. Codes are unique
    // across devices, since a decision arrives with the code alone.
    int codigo = 0;
    int dispositivo = 0;
    QString pedido;
    QString status;
    QString classe;
    QString motor;
    QString resposta;
    QString saida;
    QStringList comandos;
    QString explicacao;
    // Must be reset at each status change, because avancar measures every wait from it.
    qint64 desdeMs = 0; // quando entrou no status atual
    QString saidaFinal; // a saída que a execução vai mostrando
};

// State shared by the three agent handlers. Hold trava for any access, including while using a
// pointer or reference taken from the lists. The first code handed out is 101.
struct Conversas {
    QMutex trava;
    QHash<int, QList<Interacao>> porDispositivo;
    QHash<int, bool> semeado;
    int ultimoCodigo = 100;
};

// Quanto cada passo leva no demo: dá para acompanhar o fluxo com calma.
constexpr qint64 MS_PENSANDO = 4000;
// Counted from the approval, because the decision handler restarts desdeMs.
constexpr qint64 MS_NA_FILA = 2000;
constexpr qint64 MS_APLICANDO = 3500;
const QString MOTOR = QStringLiteral("demo-ia 1.0");

// Looks for whole words, in any case. The Unicode option makes accented letters part of a word:
// without it "criará" would match "criar", since the "á" would count as a word boundary. The
// static expression is built once.
bool pedeMudanca(const QString& pedido)
{
    static const QRegularExpression mudanca(
        QStringLiteral("\\b(crie|criar|altere|alterar|configure|configurar|adicione|adicionar|remova|remover|apague|"
                       "apagar|reinicie|reiniciar|mude|mudar|desative|desativar|ative|ativar|troque|trocar)\\b"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return mudanca.match(pedido).hasMatch();
}

// Consulted only after pedeMudanca has accepted the request; it picks the class, and with it
// whether approval needs the device name typed in.
bool mudancaCritica(const QString& pedido)
{
    static const QRegularExpression critica(
        QStringLiteral("\\b(reinicie|reiniciar|apague|apagar|remova|remover|desative|desativar|reset)\\b"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return critica.match(pedido).hasMatch();
}

// O agente terminou de pensar: responde a consulta ou propõe a mudança.
void concluirPensamento(Interacao& i, const QString& nome, qint64 agora)
{
    i.desdeMs = agora;
    // A saída de trabalho era só do pensamento; a resposta traz a sua.
    i.saida.clear();
    // A request without a change verb ends here as RESPONDIDA and never needs approval. Subjects
    // are tested in order, so a question mentioning both "rota" and "cpu" gets the routes answer.
    if (!pedeMudanca(i.pedido)) {
        i.status = QStringLiteral("RESPONDIDA");
        i.motor = MOTOR;
        const QString p = i.pedido.toLower();
        if (p.contains(L("rota"))) {
            i.resposta = QStringLiteral("A tabela de rotas de %1 tem 4 entradas; a rota padrão sai pela ether1.").arg(nome);
            i.saida = QStringLiteral("Flags  DST-ADDRESS        GATEWAY        DISTANCE\n"
                                     "DAS    0.0.0.0/0          10.0.0.1       1\n"
                                     "DAC    10.0.0.0/24        ether1         0\n"
                                     "DAC    192.168.88.0/24    bridge         0\n"
                                     "DAS    172.16.0.0/16      10.0.0.254     1");
        } else if (p.contains(L("cpu")) || p.contains(L("processador"))) {
            i.resposta = QStringLiteral("O uso de CPU de %1 está em 23% agora; o pico da última hora foi 41%.").arg(nome);
            i.saida = QStringLiteral("cpu-load: 23%\ncpu-count: 4\nuptime: 12d4h31m");
        } else {
            i.resposta = QStringLiteral("Consultei %1: está no ar, sem alertas abertos. Pergunte algo mais específico "
                                        "(rotas, interfaces, CPU) que eu detalho.")
                             .arg(nome);
        }
        return;
    }
    i.status = QStringLiteral("AGUARDA_APROVACAO");
    i.motor = MOTOR;
    // The proposed commands are fixed for each class and aren't derived from the wording of the
    // request.
    if (mudancaCritica(i.pedido)) {
        i.classe = QStringLiteral("CATASTROFICO");
        i.resposta = QStringLiteral("Isso derruba o equipamento por alguns minutos e corta quem passa por ele.");
        i.explicacao = QStringLiteral("O reinício interrompe todo o tráfego de %1 até ele voltar.").arg(nome);
        i.comandos = QStringList{QStringLiteral("/system reboot")};
    } else {
        i.classe = QStringLiteral("MODERADO");
        i.resposta = QStringLiteral("Preparei a mudança; confira os comandos antes de aplicar.");
        i.explicacao = QStringLiteral("Cria a interface pedida sem mexer no que já existe.");
        i.comandos = QStringList{QStringLiteral("/interface vlan add name=vlan10 vlan-id=10 interface=ether2"),
                                 QStringLiteral("/ip address add address=10.10.10.1/24 interface=vlan10")};
    }
    // The join puts an "ok" after each command. Two commands A and B become "> A", "ok", "> B",
    // "ok", one per line. The text is kept aside until execution finishes.
    i.saidaFinal = QStringLiteral("> %1\nok").arg(i.comandos.join(QStringLiteral("\nok\n> ")));
}

// Faz o tempo andar para as interações do dispositivo.
void avancar(QList<Interacao>& itens, const QString& nome, qint64 agora)
{
    // There is no timer: time advances only when the history is read. Each item moves at most one
    // status per call and its clock restarts at that moment, so an approved item read 10 seconds
    // later becomes EXECUTANDO, and finishes on a read at least 3.5 seconds after that.
    for (Interacao& i : itens) {
        if (i.status == L("PENDENTE")) {
            // A saída de trabalho aparece aos poucos (o Modo Detalhado a mostra).
            const qint64 passado = agora - i.desdeMs;
            if (passado >= MS_PENSANDO)
                concluirPensamento(i, nome, agora);
            else if (passado >= MS_PENSANDO / 2)
                i.saida = QStringLiteral("> lendo o inventário de %1\n> consultando o equipamento…").arg(nome);
            else
                i.saida = QStringLiteral("> lendo o inventário de %1").arg(nome);
        } else if (i.status == L("APROVADA") && agora - i.desdeMs >= MS_NA_FILA) {
            i.status = QStringLiteral("EXECUTANDO");
            i.desdeMs = agora;
        } else if (i.status == L("EXECUTANDO") && agora - i.desdeMs >= MS_APLICANDO) {
            i.status = QStringLiteral("EXECUTADA");
            // Until now saida was empty, cleared when the thinking ended, so the history shows no
            // output while the item is queued or running.
            i.saida = i.saidaFinal;
            i.desdeMs = agora;
        }
    }
}

// Empty texts are omitted rather than sent as empty strings, so clients must treat these keys as
// optional. The device, the clock and saidaFinal stay internal.
QJsonObject itemJson(const Interacao& i)
{
    QJsonObject o{{"codigo", i.codigo}, {"pedido", i.pedido}, {"status", i.status}};
    auto porSeTem = [&o](const char* chave, const QString& v) {
        if (!v.isEmpty())
            o.insert(QLatin1String(chave), v);
    };
    porSeTem("classe", i.classe);
    porSeTem("motor", i.motor);
    porSeTem("resposta", i.resposta);
    porSeTem("saida", i.saida);
    porSeTem("explicacao", i.explicacao);
    if (!i.comandos.isEmpty())
        o.insert(QStringLiteral("comandos"), QJsonArray::fromStringList(i.comandos));
    return o;
}

// A primeira vez que a conversa de um dispositivo é aberta ela já tem uma
// consulta respondida, para a página não começar vazia.
void semear(Conversas& c, int dispositivo, const QString& nome, qint64 agora)
{
    if (c.semeado.value(dispositivo))
        return;
    // The flag is separate from the list because agente_enviar sets it too: a conversation that
    // begins with a real request gets no sample question.
    c.semeado.insert(dispositivo, true);
    Interacao i;
    i.codigo = ++c.ultimoCodigo;
    i.dispositivo = dispositivo;
    i.pedido = QStringLiteral("qual o uso de CPU?");
    i.desdeMs = agora - MS_PENSANDO;
    concluirPensamento(i, nome, agora);
    c.porDispositivo[dispositivo].append(i);
}

// Searches every device's list. The pointer refers into the list itself, so it holds only while
// the lock is kept and nothing is appended.
Interacao* acharInteracao(Conversas& c, int codigo)
{
    for (auto it = c.porDispositivo.begin(); it != c.porDispositivo.end(); ++it) {
        for (Interacao& i : it.value()) {
            if (i.codigo == codigo)
                return &i;
        }
    }
    return nullptr;
}

}

void registrarDemoAgente(ServidorDemo& demo)
{
    const QString GET = QStringLiteral("GET");
    const QString POST = QStringLiteral("POST");

    // Consumo: as janelas curtas a uma amostra por minuto, com as quedas do
    // Coletor; as longas agregadas por hora ou dia, como a simulação as dá.
    demo.rotaManipulador(GET, QStringLiteral("/app/consumo_dados.php"), [&demo](const RequisicaoGravada& r) {
        const QUrlQuery q(r.consulta);
        const int codigo = inteiroDaConsulta(q, QStringLiteral("conexao"));
        if (codigo == 0 || !demo.m_simulacao.temEnlace(codigo))
            return falha(404, QStringLiteral("Enlace não encontrado."));
        const QDateTime agora = QDateTime::currentDateTime();
        QDateTime de, ate;
        // Either parameter selects the date mode, but both must then be valid: sending only "de"
        // fails with 400 instead of falling back to hours.
        if (q.hasQueryItem(QStringLiteral("de")) || q.hasQueryItem(QStringLiteral("ate"))) {
            const QString formato = QStringLiteral("yyyy-MM-dd");
            const QDate d0 = QDate::fromString(q.queryItemValue(QStringLiteral("de")), formato);
            const QDate d1 = QDate::fromString(q.queryItemValue(QStringLiteral("ate")), formato);
            if (!d0.isValid() || !d1.isValid() || d0 > d1)
                return falha(400, QStringLiteral("Período inválido."));
            // Both end dates are included, so a difference of 365 is already 366 days and is the
            // longest accepted.
            if (d0.daysTo(d1) >= 366)
                return falha(400, QStringLiteral("O período pode ter no máximo 366 dias."));
            de = d0.startOfDay();
            ate = d1.endOfDay();
        } else {
            int horas = inteiroDaConsulta(q, QStringLiteral("horas"));
            // Defaults to the last 8 hours and caps at 8784, the same 366 days as the date mode.
            horas = horas == 0 ? 8 : qMin(horas, 24 * 366);
            ate = agora;
            de = agora.addSecs(-qint64(horas) * HORA);
        }
        const QJsonObject base = demo.m_simulacao.consumoEnlace(codigo, de, ate, agora);
        const qint64 inicio = de.toSecsSinceEpoch();
        // A range that includes today ends at the current moment, so no samples are generated for
        // the future.
        const qint64 termino = qMin(ate.toSecsSinceEpoch(), agora.toSecsSinceEpoch());
        // Both conditions are needed, because the minute curve is built from the simulation's raw
        // points. Two whole past days normally span 172,799 seconds and still fit in the 172,800
        // limit.
        if (termino - inicio <= JANELA_CRUA && base.value(L("bucket")).toString() == L("raw"))
            return RespostaRoteirizada::json(consumoPorMinuto(base, codigo, inicio, termino));
        // Agregado: cada balde resume as amostras de minuto que cobre.
        QJsonObject agregado = base;
        QJsonObject resumo = agregado.value(L("resumo")).toObject();
        // The simulation counts one point per 5 minutes, so the figure is scaled to match the
        // per-minute count of the short windows: 288 becomes 1440.
        resumo.insert(QStringLiteral("amostras"), resumo.value(L("amostras")).toDouble() * 5);
        agregado.insert(QStringLiteral("resumo"), resumo);
        return RespostaRoteirizada::json(agregado);
    });

    // Conversa com o agente: um pedido vira resposta ou proposta alguns
    // segundos depois; uma proposta aprovada passa pela fila, pela aplicação
    // e termina executada. Tudo na memória, por dispositivo.
    auto conversas = std::make_shared<Conversas>();

    // The handlers hold shared ownership of conversas, which keeps it alive after this function
    // returns. demo is captured by reference, so it must outlive them.
    demo.rotaManipulador(GET, QStringLiteral("/app/agente_historico.php"), [&demo, conversas](const RequisicaoGravada& r) {
        const int dispositivo = inteiroDaConsulta(QUrlQuery(r.consulta), QStringLiteral("dispositivo"));
        const QJsonObject no = demo.dispositivoDoMapa(dispositivo);
        if (no.isEmpty())
            return falha(404, QStringLiteral("Dispositivo não encontrado."));
        const QString nome = no.value(L("nome")).toString();
        QMutexLocker trava(&conversas->trava);
        const qint64 agora = agoraMs();
        semear(*conversas, dispositivo, nome, agora);
        QList<Interacao>& itens = conversas->porDispositivo[dispositivo];
        // Has to run before the list is serialised, otherwise the reply would show the statuses of
        // the previous read.
        avancar(itens, nome, agora);
        QJsonArray lista;
        for (const Interacao& i : std::as_const(itens))
            lista.append(itemJson(i));
        return RespostaRoteirizada::json(
            QJsonObject{{"ok", true}, {"pode_aprovar", true}, {"pode_alterar", true}, {"itens", lista}});
    });

    demo.rotaManipulador(POST, QStringLiteral("/app/agente_enviar.php"), [&demo, conversas](const RequisicaoGravada& r) {
        const QJsonObject corpo = r.json();
        // A missing id, or one sent as a JSON string, reads as 0.
        const int dispositivo = corpo.value(L("dispositivo")).toInt();
        if (demo.dispositivoDoMapa(dispositivo).isEmpty())
            return falha(404, QStringLiteral("Dispositivo não encontrado."));
        const QString pedido = corpo.value(L("pedido")).toString().trimmed();
        if (pedido.isEmpty())
            return falha(400, QStringLiteral("Pedido vazio."));
        // Measured after trimming, so surrounding spaces don't count towards the limit.
        if (pedido.size() > MAX_PEDIDO)
            return falha(400, QStringLiteral("Pedido muito longo."));
        QMutexLocker trava(&conversas->trava);
        Interacao i;
        i.codigo = ++conversas->ultimoCodigo;
        i.dispositivo = dispositivo;
        i.pedido = pedido;
        // Only the code is returned. The item remains PENDENTE, and so can't be decided, until a
        // history read finds its thinking time over.
        i.status = QStringLiteral("PENDENTE");
        i.desdeMs = agoraMs();
        conversas->semeado.insert(dispositivo, true);
        conversas->porDispositivo[dispositivo].append(i);
        return RespostaRoteirizada::json(QJsonObject{{"ok", true}, {"codigo", i.codigo}});
    });

    demo.rotaManipulador(POST, QStringLiteral("/app/agente_decidir.php"), [&demo, conversas](const RequisicaoGravada& r) {
        const QJsonObject corpo = r.json();
        const int codigo = corpo.value(L("interacao")).toInt();
        const QString acao = corpo.value(L("acao")).toString();
        QMutexLocker trava(&conversas->trava);
        Interacao* i = acharInteracao(*conversas, codigo);
        if (!i)
            return falha(404, QStringLiteral("Interação não encontrada."));
        // Only a waiting proposal accepts a decision, so a second click on approve gets 409 and
        // can't restart the execution.
        if (i->status != L("AGUARDA_APROVACAO"))
            return falha(409, QStringLiteral("Esta proposta não espera mais decisão."));
        if (acao == L("recusar")) {
            i->status = QStringLiteral("RECUSADA");
        } else if (acao == L("aprovar")) {
            const QString nome = demo.dispositivoDoMapa(i->dispositivo).value(L("nome")).toString();
            // The typed name must match exactly, including case. A mismatch returns before the
            // status changes, leaving the proposal open for another try.
            if (i->classe == L("CATASTROFICO") && corpo.value(L("confirmacao")).toString() != nome)
                return falha(400, QStringLiteral("O nome digitado não confere com o do dispositivo."));
            i->status = QStringLiteral("APROVADA");
        } else {
            return falha(400, QStringLiteral("Ação desconhecida."));
        }
        // Without this restart, the time the proposal spent waiting for a decision would count as
        // queue time and the next read could start it at once.
        i->desdeMs = agoraMs();
        return RespostaRoteirizada::json(QJsonObject{{"ok", true}});
    });
}

} // namespace zarn::teste
