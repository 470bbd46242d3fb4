/*
 * Simulates the devices and links of a demo network and answers with their live state, history and
 * traffic as JSON. montar turns the map and the registry into devices and links, which later calls
 * add to, change or remove. Each coletar call then moves the live values one step, and
 * respostaEstado reads them. History is not stored: seriesDispositivo and consumoEnlace recompute
 * it from hash noise, a daily curve and the parameters drawn at creation, so asking again agrees
 * with the first answer. The caller supplies the current time throughout, and the order lists
 * decide who draws from the shared random generator first.
 */
#include "servidor/simulacaodemo.h"

#include <QtMath>

namespace zarn::teste {

namespace {

using L = QLatin1String;

constexpr qint64 HORA = 3600;

// Ruído determinístico em [-1, 1]: o mesmo instante dá sempre o mesmo valor,
// então pedir o histórico de novo não redesenha o passado.
double ruido(quint64 a, quint64 b)
{
    // Unsigned overflow wraps by definition, and the mixing relies on it. The shifts and
    // multiplications spread neighbouring inputs, so consecutive hours give unrelated values.
    // Changing a constant here redraws the whole simulated past.
    quint64 x = a * 0x9E3779B97F4A7C15ull + b * 0xD1B54A32D192ED03ull + 0x632BE59BD9B4E019ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    x ^= x >> 31;
    // Keeps the top 53 bits, which a double holds exactly, so the division gives [0, 1) and the
    // result lies in [-1, 1).
    return double(x >> 11) / double(1ull << 53) * 2.0 - 1.0;
}

// Ruído que anda devagar: interpola o ruído de hora em hora.
double ruidoSuave(quint64 chave, qint64 segundos)
{
    // Weights the noise of the two surrounding hours. At 5400 s, h is 1 and f is 0.5, so the
    // result is the average of hours 1 and 2. At a full hour f is 0, so the curve has no jump
    // there.
    const qint64 h = segundos / HORA;
    const double f = double(segundos % HORA) / double(HORA);
    return ruido(chave, quint64(h)) * (1 - f) + ruido(chave, quint64(h + 1)) * f;
}

// 0 a 1 ao longo do dia, com o máximo na hora de pico (hora local).
double diurno(qint64 segundos, double horaPico)
{
    // The UTC offset is read once and kept for the whole process. With a peak at 15 h, the cosine
    // below gives 1 at 15:00, 0.5 at 09:00 and 21:00, and 0 at 03:00.
    static const int deslocamento = QDateTime::currentDateTime().offsetFromUtc();
    const double hora = std::fmod(double(segundos + deslocamento) / double(HORA), 24.0);
    return 0.5 + 0.5 * std::cos(2 * M_PI * (hora - horaPico) / 24.0);
}

double limitar(double v, double minimo, double maximo)
{
    return qBound(minimo, v, maximo);
}

// Rounds to n decimal places: 37.46 with n = 1 becomes 374.6, then 375, then 37.5.
double casas(double v, int n)
{
    const double f = std::pow(10.0, n);
    return std::round(v * f) / f;
}

// Capacity in bits per second. An unknown or missing type counts as 1e9, the same as CABO, so the
// result is never zero and definirEnlace can divide by it.
double capacidadeDoTipo(const QString& tipo)
{
    static const QHash<QString, double> tabela{
        {QStringLiteral("FIBRA"), 1e10},    {QStringLiteral("TRUNK"), 2e9},
        {QStringLiteral("CABO"), 1e9},      {QStringLiteral("CABO_100M"), 1e8},
        {QStringLiteral("PTP"), 4.5e8},     {QStringLiteral("PTMP"), 1.5e8},
        {QStringLiteral("VPN"), 2e8},       {QStringLiteral("WIFI"), 3e8},
    };
    return tabela.value(tipo, 1e9);
}

// Unknown or empty text falls back to Estavel. NaoMonitorado cannot come from the text:
// novoDispositivo picks it from the "monitorado" flag.
SimulacaoDemo::Perfil perfilDoTexto(const QString& t)
{
    if (t == L("instavel"))
        return SimulacaoDemo::Perfil::Instavel;
    if (t == L("caido"))
        return SimulacaoDemo::Perfil::Caido;
    if (t == L("novo"))
        return SimulacaoDemo::Perfil::Novo;
    return SimulacaoDemo::Perfil::Estavel;
}

// Ponta de enlace: número é dispositivo; texto ("obj:N") é objeto do mapa.
int pontaDispositivo(const QJsonValue& v)
{
    // A text end becomes 0, which the other methods treat as an end with no device behind it: the
    // lookup finds nothing and the end is skipped.
    return v.isDouble() ? v.toInt() : 0;
}

// Has the same keys as a filled series, so whoever reads the answer needs no special case for
// missing history.
QJsonObject serieVazia()
{
    return QJsonObject{{"valores", QJsonArray()}, {"tempos", QJsonArray()}, {"brutos", 0},
                       {"inicio", ""}, {"fim", ""}};
}

} // namespace

// The same seed followed by the same calls in the same order repeats the same draws. An extra draw
// anywhere shifts all the later ones.
SimulacaoDemo::SimulacaoDemo(quint32 semente) : m_aleatorio(semente) {}

double SimulacaoDemo::sorteio(double minimo, double maximo)
{
    return minimo + m_aleatorio.generateDouble() * (maximo - minimo);
}

// Returns null for an unknown code. The pointer leads into the container itself, so it must not be
// kept across an insertion or removal.
const SimulacaoDemo::Dispositivo* SimulacaoDemo::dispositivo(int codigo) const
{
    const auto it = m_dispositivos.constFind(codigo);
    return it == m_dispositivos.constEnd() ? nullptr : &it.value();
}

SimulacaoDemo::Dispositivo SimulacaoDemo::novoDispositivo(const QJsonObject& item, const QJsonObject& ficha,
                                                          qint64 agoraMs)
{
    static const QHash<int, double> latenciaDaRede{{0, 24}, {1, 0.4}, {2, 1.8}, {3, 4.5}, {4, 0.9}, {5, 11}};
    Dispositivo d;
    d.codigo = item.value(L("codigo")).toInt();
    d.rede = item.value(L("rede")).toInt();
    const QJsonObject sim = ficha.value(L("simulacao")).toObject();
    // The "monitorado" flag wins over the profile written in the registry: an unmonitored device
    // ignores that text.
    d.perfil = item.value(L("monitorado")).toBool() ? perfilDoTexto(sim.value(L("perfil")).toString())
                                                     : Perfil::NaoMonitorado;
    // A missing interval becomes 60 s and a value such as 3 is raised to 10. The floor also
    // protects the divisions and remainders by intervaloSeg in the sample counts and ages.
    d.intervaloSeg = qMax(10, ficha.value(L("coleta")).toObject().value(L("intervalo_seg")).toInt(60));
    // The fallback is an argument, so sorteio runs even when the registry gives a cpu. Setting a
    // cpu there therefore leaves the later draws unchanged.
    d.cpuBase = sim.value(L("cpu")).toDouble(sorteio(6, 38));
    d.memBase = sorteio(22, 72);
    d.latBase = latenciaDaRede.value(d.rede, 5) * sorteio(0.8, 1.4);
    d.fase = int(m_aleatorio.bounded(3600));
    // Histórico de um a três meses, fixo pelo código.
    d.inicioColetaMs = agoraMs - (30 + qint64(d.codigo % 50)) * 24 * HORA * 1000;
    // The profile sets the starting status and how long ago it began. Caido fell between 5 h and 5
    // h 40 min ago, Novo has waited under 10 minutes, and the stable and unstable ones came online
    // within the last 72 hours.
    switch (d.perfil) {
    case Perfil::Caido:
        d.status = QStringLiteral("offline");
        d.desdeMs = agoraMs - (5 * HORA + qint64(m_aleatorio.bounded(2400))) * 1000;
        break;
    case Perfil::Novo:
        d.status = QStringLiteral("sem_dado");
        d.desdeMs = agoraMs - qint64(m_aleatorio.bounded(600)) * 1000;
        break;
    case Perfil::NaoMonitorado:
        d.desdeMs = agoraMs;
        break;
    default:
        d.status = QStringLiteral("online");
        d.desdeMs = agoraMs - qint64(m_aleatorio.bounded(72 * 3600)) * 1000;
        // The daily factor runs from 0.65 to 1.35, so a base of 20% starts between 13% at 3 h and
        // 27% at 15 h. coletar aims at the same target, so the first step brings no jump.
        d.cpu = d.cpuBase * (0.65 + 0.7 * diurno(agoraMs / 1000, 15));
        d.memoria = d.memBase;
        d.latencia = d.latBase;
        break;
    }
    return d;
}

SimulacaoDemo::Enlace SimulacaoDemo::novoEnlace(const QJsonObject& item, qint64 agoraMs)
{
    Enlace e;
    e.codigo = item.value(L("codigo")).toInt();
    e.origem = pontaDispositivo(item.value(L("origem")));
    e.destino = pontaDispositivo(item.value(L("destino")));
    e.monitorar = item.value(L("monitorar")).toBool();
    e.capacidade = capacidadeDoTipo(item.value(L("tipo")).toString());
    // Enlaces largos andam mais vazios que os estreitos.
    e.uso = e.capacidade >= 5e9 ? sorteio(0.04, 0.12) : sorteio(0.2, 0.6);
    e.retorno = sorteio(0.25, 0.5);
    e.fase = int(m_aleatorio.bounded(600));
    e.inicioMs = agoraMs - (15 + qint64(e.codigo % 40)) * 24 * HORA * 1000;
    const qint64 s = agoraMs / 1000;
    // Must come after codigo, capacidade, uso and fase are set, since entradaNoMomento reads them
    // all. Starting at the computed value spares the link a climb from zero.
    e.entrada = entradaNoMomento(e, s, 300);
    e.saida = e.entrada * e.retorno;
    return e;
}

// Keeps the largest link, not the sum. A CABO link with uso 0.5 offers 1e9 * 0.5 * 0.8 = 4e8 bps
// to both ends. seriesDispositivo scales its traffic by this value, and a device no monitored link
// has touched gets none from here.
void SimulacaoDemo::somarTrafegoNominal(const Enlace& e)
{
    if (!e.monitorar)
        return;
    // O tráfego típico de um dispositivo sai dos enlaces monitorados dele.
    for (int ponta : {e.origem, e.destino}) {
        auto it = m_dispositivos.find(ponta);
        if (it != m_dispositivos.end())
            it->trafegoNominal = qMax(it->trafegoNominal, e.capacidade * e.uso * 0.8);
    }
}

// Devices must be inserted before the links, because somarTrafegoNominal looks up both ends. The
// random generator is not reseeded, so a second call with the same map draws different values.
void SimulacaoDemo::montar(const QJsonObject& mapa, const QJsonObject& cadastro, qint64 agoraMs)
{
    m_dispositivos.clear();
    m_ordem.clear();
    m_enlaces.clear();
    m_ordemEnlaces.clear();

    const QJsonObject m = mapa.value(L("mapa")).toObject();
    for (const auto& v : m.value(L("dispositivos")).toArray()) {
        const QJsonObject item = v.toObject();
        // The registry is keyed by the code as text. A device without an entry gets an empty
        // object and so the defaults: stable, 60 s interval, drawn cpu.
        const QJsonObject ficha = cadastro.value(QString::number(item.value(L("codigo")).toInt())).toObject();
        const Dispositivo d = novoDispositivo(item, ficha, agoraMs);
        m_dispositivos.insert(d.codigo, d);
        m_ordem.append(d.codigo);
    }

    for (const auto& v : m.value(L("conexoes")).toArray()) {
        const Enlace e = novoEnlace(v.toObject(), agoraMs);
        m_enlaces.insert(e.codigo, e);
        m_ordemEnlaces.append(e.codigo);
        somarTrafegoNominal(e);
    }
}

// A code already present keeps its current state, and the new data is dropped.
void SimulacaoDemo::adicionarDispositivo(const QJsonObject& item, const QJsonObject& ficha, qint64 agoraMs)
{
    Dispositivo d = novoDispositivo(item, ficha, agoraMs);
    if (m_dispositivos.contains(d.codigo))
        return;
    // Recém-cadastrado: o histórico começa agora.
    d.inicioColetaMs = agoraMs;
    m_dispositivos.insert(d.codigo, d);
    m_ordem.append(d.codigo);
}

void SimulacaoDemo::removerDispositivo(int codigo)
{
    // Links store 0 for an end that is not a device. Without this guard, removing code 0 would
    // take every such link along.
    if (codigo <= 0)
        return;
    m_dispositivos.remove(codigo);
    m_ordem.removeAll(codigo);
    // Iterates over a copy because removerEnlace changes m_ordemEnlaces during the loop.
    const QList<int> enlaces = m_ordemEnlaces;
    for (int e : enlaces) {
        const Enlace& l = m_enlaces[e];
        if (l.origem == codigo || l.destino == codigo)
            removerEnlace(e);
    }
}

// Creates the link if the code is new, otherwise updates it in place, keeping the drawn uso,
// retorno and fase.
void SimulacaoDemo::definirEnlace(const QJsonObject& item, qint64 agoraMs)
{
    const int codigo = item.value(L("codigo")).toInt();
    auto it = m_enlaces.find(codigo);
    if (it == m_enlaces.end()) {
        Enlace e = novoEnlace(item, agoraMs);
        // Replaces the backdated start from novoEnlace, so a link created by the user begins with
        // zero samples.
        e.inicioMs = agoraMs;
        m_enlaces.insert(e.codigo, e);
        m_ordemEnlaces.append(e.codigo);
        somarTrafegoNominal(e);
        return;
    }
    // Religar e mudar a aparência preservam o histórico; ligar o monitoramento o começa.
    Enlace& e = *it;
    const bool monitorava = e.monitorar;
    e.origem = pontaDispositivo(item.value(L("origem")));
    e.destino = pontaDispositivo(item.value(L("destino")));
    e.monitorar = item.value(L("monitorar")).toBool();
    const double capacidade = capacidadeDoTipo(item.value(L("tipo")).toString());
    // Scales the live rates with the capacity so the share in use stays the same: going from CABO
    // to CABO_100M turns 300 Mbps into 30 Mbps at once, instead of leaving the rate above the new
    // limit.
    if (capacidade != e.capacidade) {
        e.entrada *= capacidade / e.capacidade;
        e.saida *= capacidade / e.capacidade;
        e.capacidade = capacidade;
    }
    if (e.monitorar && !monitorava)
        e.inicioMs = agoraMs;
    somarTrafegoNominal(e);
}

void SimulacaoDemo::removerEnlace(int codigo)
{
    m_enlaces.remove(codigo);
    m_ordemEnlaces.removeAll(codigo);
}

// Takes down a device that is online and returns false for any other, or for an unknown code. The
// device stays offline until the first coletar at or after reiniciandoAteMs. The minimum of 1 ms
// puts that moment after agoraMs even for a zero or negative duration.
bool SimulacaoDemo::reiniciar(int codigo, qint64 agoraMs, qint64 duracaoMs)
{
    auto it = m_dispositivos.find(codigo);
    if (it == m_dispositivos.end() || it->status != L("online"))
        return false;
    it->status = QStringLiteral("offline");
    it->desdeMs = agoraMs;
    it->reiniciandoAteMs = agoraMs + qMax<qint64>(duracaoMs, 1);
    return true;
}

qint64 SimulacaoDemo::amostrasDeMetrica(int codigo, qint64 agoraMs) const
{
    const Dispositivo* d = dispositivo(codigo);
    if (!d || d->perfil == Perfil::Novo || d->perfil == Perfil::NaoMonitorado)
        return 0;
    // A Caido device stopped collecting when it fell, so its count no longer grows. For the
    // others, 30 days at 60 s give 43,200 collections, or 129,600 samples.
    const qint64 fim = d->perfil == Perfil::Caido ? d->desdeMs : agoraMs;
    // CPU, memória e latência a cada coleta.
    return qMax<qint64>(0, (fim - d->inicioColetaMs) / 1000 / d->intervaloSeg) * 3;
}

qint64 SimulacaoDemo::amostrasDeConsumo(int enlace, qint64 agoraMs) const
{
    const auto it = m_enlaces.constFind(enlace);
    if (it == m_enlaces.constEnd() || !it->monitorar || enlaceSemAmostra(*it))
        return 0;
    // One sample per 300 s, so a full day counts 288.
    return qMax<qint64>(0, (agoraMs - it->inicioMs) / (300 * 1000));
}

// On false, entrada and saida are left untouched, so the caller must check the result before using
// them.
bool SimulacaoDemo::trafegoAgora(int enlace, double& entrada, double& saida) const
{
    const auto it = m_enlaces.constFind(enlace);
    if (it == m_enlaces.constEnd() || !it->monitorar || enlaceSemAmostra(*it))
        return false;
    entrada = std::round(it->entrada);
    saida = std::round(it->saida);
    return true;
}

// Advances one step per call, however much time has passed since the last one, so the caller's
// rhythm sets how fast values move. Caido and Novo devices have no way back online here and are
// skipped.
void SimulacaoDemo::coletar(qint64 agoraMs)
{
    const qint64 s = agoraMs / 1000;
    for (int codigo : std::as_const(m_ordem)) {
        Dispositivo& d = m_dispositivos[codigo];
        // Zero means no restart is pending. This test comes before the profile draw, so an
        // unstable device cannot come back early by chance while it restarts.
        if (d.reiniciandoAteMs) {
            if (agoraMs < d.reiniciandoAteMs)
                continue;
            // Voltou do reinício: memória recém-limpa.
            d.reiniciandoAteMs = 0;
            d.status = QStringLiteral("online");
            d.desdeMs = agoraMs;
            d.memoria = d.memBase * 0.6;
        } else if (d.perfil == Perfil::Instavel) {
            // One draw decides the change: an online device has a 12% chance of going offline and
            // 4% of losing data. From either state it returns with 35% per call, after about three
            // calls on average.
            const double r = m_aleatorio.generateDouble();
            if (d.status == L("online")) {
                if (r < 0.12) {
                    d.status = QStringLiteral("offline");
                    d.desdeMs = agoraMs;
                } else if (r < 0.16) {
                    d.status = QStringLiteral("sem_dado");
                    d.desdeMs = agoraMs;
                }
            } else if (r < 0.35) {
                d.status = QStringLiteral("online");
                d.desdeMs = agoraMs;
            }
        }
        if (d.status != L("online"))
            continue;
        const double alvo = d.cpuBase * (0.65 + 0.7 * diurno(s, 15));
        // Covers a quarter of the distance to the target and adds noise: at 20 with a target of
        // 28, the result is 22 plus or minus 5. Memory moves more slowly, by a tenth.
        d.cpu = limitar(d.cpu + (alvo - d.cpu) * 0.25 + sorteio(-5, 5), 0.5, 99.5);
        d.memoria = limitar(d.memoria + (d.memBase - d.memoria) * 0.1 + sorteio(-1.2, 1.2), 1, 99.5);
        d.latencia = d.latBase * sorteio(0.75, 1.25);
        // A 4% chance of a spike of 3 to 8 times. Latency is rebuilt from latBase at each call, so
        // a spike does not carry over.
        if (m_aleatorio.generateDouble() < 0.04)
            d.latencia *= sorteio(3, 8);
    }
    for (int codigo : std::as_const(m_ordemEnlaces)) {
        Enlace& e = m_enlaces[codigo];
        if (!e.monitorar)
            continue;
        const double alvo = entradaNoMomento(e, s, 300);
        const double passo = e.capacidade * e.uso * 0.06;
        e.entrada = limitar(e.entrada + (alvo - e.entrada) * 0.35 + sorteio(-passo, passo), 0,
                            e.capacidade);
        // Uses the entrada just updated above, so the output follows the input of this same step.
        const double alvoSaida = e.entrada * e.retorno;
        e.saida = limitar(e.saida + (alvoSaida - e.saida) * 0.4 + sorteio(-passo, passo) * e.retorno, 0,
                          e.capacidade);
    }
}

// An unknown code gives an empty object. For a known one the keys are always present, and a
// "sem_dado" device keeps its readings and age null.
QJsonObject SimulacaoDemo::estadoJson(int codigo, qint64 agoraMs) const
{
    const Dispositivo* d = dispositivo(codigo);
    if (!d)
        return {};
    QJsonObject o{{"status", d->status}, {"cpu", QJsonValue::Null}, {"memoria", QJsonValue::Null},
                  {"latencia", QJsonValue::Null}, {"idade_seg", QJsonValue::Null}};
    if (d->status == L("online")) {
        o.insert("cpu", casas(d->cpu, 1));
        o.insert("memoria", casas(d->memoria, 1));
        o.insert("latencia", casas(d->latencia, 2));
        // The age cycles within the collection interval, and fase keeps devices from all renewing
        // together. With interval 60, fase 10 and second 1000000, the remainder is 50.
        o.insert("idade_seg", int((agoraMs / 1000 + d->fase) % d->intervaloSeg));
    } else if (d->status == L("offline")) {
        // Fora do ar: a última CPU e memória lidas, sem latência, e a idade cresce.
        if (d->cpu >= 0) {
            o.insert("cpu", casas(d->cpu, 1));
            o.insert("memoria", casas(d->memoria, 1));
        }
        o.insert("idade_seg", int((agoraMs - d->desdeMs) / 1000));
    }
    return o;
}

// One new or unmonitored device at either end is enough to leave the link without samples. Ends
// that are not devices do not count.
bool SimulacaoDemo::enlaceSemAmostra(const Enlace& e) const
{
    for (int ponta : {e.origem, e.destino}) {
        const Dispositivo* d = dispositivo(ponta);
        if (d && (d->perfil == Perfil::Novo || d->perfil == Perfil::NaoMonitorado))
            return true;
    }
    return false;
}

// Looks at the Caido profile rather than the current status because it answers for past instants.
// Drops of unstable devices and restarts therefore leave no gap in the history.
bool SimulacaoDemo::pontaCaidaEm(const Enlace& e, qint64 msDesdeEpoca) const
{
    for (int ponta : {e.origem, e.destino}) {
        const Dispositivo* d = dispositivo(ponta);
        if (d && d->perfil == Perfil::Caido && msDesdeEpoca >= d->desdeMs)
            return true;
    }
    return false;
}

// Draws nothing from the random generator, so the same link and instant give the same value. The
// load runs from 0.4 to 1.15 of the base, peaking at 21 h: a FIBRA link with uso 0.1 goes from 400
// Mbps to 1.15 Gbps before noise of up to 16%.
double SimulacaoDemo::entradaNoMomento(const Enlace& e, qint64 segundos, qint64 passo) const
{
    const quint64 chave = 1000 + quint64(e.codigo);
    const double base = e.capacidade * e.uso * (0.4 + 0.75 * diurno(segundos, 21));
    const double v = base * (1 + 0.12 * ruidoSuave(chave, segundos + e.fase) +
                             0.04 * ruido(chave, quint64(segundos / qMax<qint64>(passo, 1))));
    return limitar(v, 0, e.capacidade * 0.98);
}

QJsonObject SimulacaoDemo::respostaEstado(qint64 agoraMs) const
{
    QJsonObject dispositivos;
    for (int codigo : m_ordem)
        dispositivos.insert(QString::number(codigo), estadoJson(codigo, agoraMs));

    QJsonObject enlaces;
    for (int codigo : m_ordemEnlaces) {
        const Enlace& e = m_enlaces[codigo];
        if (!e.monitorar)
            continue;
        QJsonObject o{{"entrada_bps", QJsonValue::Null}, {"saida_bps", QJsonValue::Null},
                      {"idade_seg", QJsonValue::Null}};
        if (!enlaceSemAmostra(e)) {
            // Zero means no end is offline. With both down, the earlier fall counts, since traffic
            // stopped then. This goes by live status, so restarts and unstable devices also bring
            // the link to zero.
            qint64 caidoDesde = 0;
            for (int ponta : {e.origem, e.destino}) {
                const Dispositivo* d = dispositivo(ponta);
                if (d && d->status == L("offline"))
                    caidoDesde = caidoDesde ? qMin(caidoDesde, d->desdeMs) : d->desdeMs;
            }
            // The age follows the interval of the device at the origin, or 60 s when that end is
            // not a device.
            const Dispositivo* lado = dispositivo(e.origem);
            const int intervalo = lado ? lado->intervaloSeg : 60;
            if (caidoDesde) {
                o.insert("entrada_bps", 0);
                o.insert("saida_bps", 0);
                o.insert("idade_seg", int((agoraMs - caidoDesde) / 1000));
            } else {
                o.insert("entrada_bps", std::round(e.entrada));
                o.insert("saida_bps", std::round(e.saida));
                o.insert("idade_seg", int((agoraMs / 1000 + e.fase) % intervalo));
            }
        }
        enlaces.insert(QString::number(codigo), o);
    }
    return QJsonObject{{"ok", true}, {"dispositivos", dispositivos}, {"enlaces", enlaces}};
}

QString SimulacaoDemo::textoHora(const QDateTime& quando)
{
    return quando.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QJsonObject SimulacaoDemo::seriesDispositivo(int codigo, int horas, const QDateTime& agora) const
{
    const Dispositivo* d = dispositivo(codigo);
    QJsonObject series{{"CPU", serieVazia()}, {"MEMORIA", serieVazia()}, {"TRAFEGO_ENTRADA", serieVazia()},
                       {"TRAFEGO_SAIDA", serieVazia()}};
    // Sem coleta nenhuma não há histórico.
    if (!d || d->perfil == Perfil::Novo || d->perfil == Perfil::NaoMonitorado || horas < 1)
        return series;

    // Até 360 pontos; janelas curtas saem amostra a amostra (1 min).
    const qint64 janela = qint64(horas) * HORA;
    // Rounds the step up to whole minutes. 24 h gives 240 s and 360 points; 25 h gives 250 s,
    // raised to 300 s and 300 points; 1 h stays at the 60 s minimum with 60 points.
    const qint64 passo = qMax<qint64>(60, ((janela / 360 + 59) / 60) * 60);
    // Aligning the end to the step keeps the points on the same instants when the request is
    // repeated a few seconds later.
    const qint64 fim = agora.toSecsSinceEpoch() / passo * passo;
    QJsonArray tempos, cpu, memoria, entrada, saida;
    const quint64 k = quint64(codigo);
    for (qint64 t = fim - janela + passo; t <= fim; t += passo) {
        if (d->perfil == Perfil::Caido && t * 1000 >= d->desdeMs)
            break;
        tempos.append(double(t));
        const double dia = diurno(t, 15);
        cpu.append(casas(limitar(d->cpuBase * (0.65 + 0.7 * dia) + 6 * ruidoSuave(k, t) +
                                     2 * ruido(k, quint64(t / passo)),
                                 0.5, 99.5),
                         1));
        memoria.append(casas(limitar(d->memBase + 5 * dia + 3 * ruidoSuave(k + 500, t) +
                                         0.8 * ruido(k + 500, quint64(t / passo)),
                                     1, 99.5),
                             1));
        const double in = d->trafegoNominal * (0.35 + 0.9 * diurno(t, 21)) *
                          (1 + 0.15 * ruidoSuave(k + 900, t) + 0.05 * ruido(k + 900, quint64(t / passo)));
        entrada.append(std::round(qMax(0.0, in)));
        saida.append(std::round(qMax(0.0, in * 0.4 * (1 + 0.1 * ruido(k + 950, quint64(t / passo))))));
    }
    // Happens when a Caido device fell before the window began, as with a request for the last
    // hour.
    if (tempos.isEmpty())
        return series;
    const QString inicio = textoHora(QDateTime::fromSecsSinceEpoch(qint64(tempos.first().toDouble())));
    const QString ultimo = textoHora(QDateTime::fromSecsSinceEpoch(qint64(tempos.last().toDouble())));
    // Quantas amostras cruas a coleta teria guardado no período.
    const int brutos = int(qMin<qint64>(janela / d->intervaloSeg, tempos.size() * passo / d->intervaloSeg));
    auto serie = [&](const QJsonArray& valores) {
        // The raw count never drops below the number of points: 1 h at a 300 s interval would give
        // 12 samples for 60 points, so it reports 60.
        return QJsonObject{{"valores", valores}, {"tempos", tempos}, {"brutos", qMax(brutos, int(valores.size()))},
                           {"inicio", inicio}, {"fim", ultimo}};
    };
    series.insert("CPU", serie(cpu));
    series.insert("MEMORIA", serie(memoria));
    series.insert("TRAFEGO_ENTRADA", serie(entrada));
    series.insert("TRAFEGO_SAIDA", serie(saida));
    return series;
}

// An unknown, unmonitored or sampleless link, or an empty period, still gets the full answer with
// empty lists and zeros. The end is cut at agora, so a future date invents no traffic.
QJsonObject SimulacaoDemo::consumoEnlace(int codigo, const QDateTime& de, const QDateTime& ate,
                                         const QDateTime& agora) const
{
    const auto it = m_enlaces.constFind(codigo);
    const qint64 inicio = de.toSecsSinceEpoch();
    const qint64 termino = qMin(ate.toSecsSinceEpoch(), agora.toSecsSinceEpoch());
    const qint64 janela = qMax<qint64>(0, termino - inicio);
    // Janelas longas vêm agregadas, como no servidor de verdade.
    QString bucket = QStringLiteral("raw");
    qint64 passo = 300;
    // Exactly 48 h is still raw, in 5-minute steps. Above that come hours, and above 31 days,
    // days.
    if (janela > 48 * HORA) {
        bucket = janela > 31 * 24 * HORA ? QStringLiteral("dia") : QStringLiteral("hora");
        passo = bucket == L("dia") ? 24 * HORA : HORA;
    }

    QJsonArray pontosEntrada, pontosSaida;
    double totalEntrada = 0, totalSaida = 0, maxEntrada = 0, maxSaida = 0;
    qint64 amostras = 0;
    if (it != m_enlaces.constEnd() && it->monitorar && !enlaceSemAmostra(*it) && janela > 0) {
        const Enlace& e = *it;
        // Baldes alinhados à hora local (o dia começa à meia-noite daqui).
        const qint64 fuso = de.toLocalTime().offsetFromUtc();
        // Rounds up to the next local boundary, leaving out a bucket that began before the period.
        // A daily query starting at 10:00 has its first bucket at the following midnight.
        const qint64 primeiro = ((inicio + fuso + passo - 1) / passo) * passo - fuso;
        // Amostra bruta fica como está; balde agregado é a média de 12 instantes dentro dele.
        const int partes = passo > 300 ? 12 : 1;
        for (qint64 t = primeiro; t <= termino; t += passo) {
            double in = 0;
            for (int k = 0; k < partes; ++k) {
                // The 12 instants are 5 minutes apart in an hour and 2 hours apart in a day. Those
                // after a fall add zero but still count in the division, so a device down for half
                // the day halves the average.
                const qint64 instante = t + k * passo / partes;
                if (!pontaCaidaEm(e, instante * 1000))
                    in += entradaNoMomento(e, instante, 300);
            }
            in = std::round(in / partes);
            const double out =
                std::round(in * e.retorno * (1 + 0.1 * ruido(2000 + quint64(e.codigo), quint64(t / passo))));
            const QString hora = textoHora(QDateTime::fromSecsSinceEpoch(t));
            pontosEntrada.append(QJsonObject{{"t", hora}, {"v", in}});
            pontosSaida.append(QJsonObject{{"t", hora}, {"v", out}});
            // Bits per second times seconds, divided by 8, gives bytes: 8 Mbps over 300 s is 300
            // MB.
            totalEntrada += in * double(passo) / 8;
            totalSaida += out * double(passo) / 8;
            maxEntrada = qMax(maxEntrada, in);
            maxSaida = qMax(maxSaida, out);
            // Counts the 5-minute samples each bucket stands for: 1 when raw, 12 for an hour, 288
            // for a day.
            amostras += passo / 300;
        }
    }
    const qsizetype n = pontosEntrada.size();
    // The average turns bytes back into bits over the time covered by the buckets, and n = 0 gives
    // zero instead of a division by zero. The maximum is the largest bucket average, so short
    // peaks are smoothed out in long periods.
    auto resumo = [&](double total, double maximo) {
        return QJsonObject{{"total_bytes", std::round(total)},
                           {"media_bps", n ? std::round(total * 8 / double(n * passo)) : 0.0},
                           {"max_bps", maximo}};
    };
    return QJsonObject{
        {"ok", true},
        {"series", QJsonObject{{"entrada", pontosEntrada}, {"saida", pontosSaida}}},
        {"resumo", QJsonObject{{"amostras", double(amostras)},
                               {"entrada", resumo(totalEntrada, maxEntrada)},
                               {"saida", resumo(totalSaida, maxSaida)}}},
        {"bucket", bucket},
    };
}

} // namespace zarn::teste
