/*
 * Makes a test server fail at random, in a way that a seed can repeat. Two hooks do the work:
 * alterar receives a finished answer and may spoil it, while recusar may turn down a save with a
 * 400, 403 or 409. Both draw from the same generator, read the same clock and write to the same
 * log through registrar. The counts come out as JSON on the figures route, or as text on exit or
 * on a signal. The constructor installs the hooks and the destructor takes them out, so the server
 * has to outlive the object.
 */
#include "servidor/falhasdemo.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTextStream>

#include "servidor/requisicaogravada.h"
#include "servidor/respostaroteirizada.h"
#include "servidor/servidorteste.h"

#ifdef Q_OS_UNIX
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace zarn::teste {

const QString FalhasDemo::MENSAGEM_500 = QStringLiteral("Falha simulada no servidor.");
const QStringList FalhasDemo::ERROS_500 = {QStringLiteral("Falha simulada"),
                                           QStringLiteral("em duas partes.")};
const QString FalhasDemo::MENSAGEM_SESSAO = QStringLiteral("Sessão inválida ou expirada.");
const QString FalhasDemo::ROTA_FIGURAS = QStringLiteral("/_figuras");
const QString FalhasDemo::MENSAGEM_RECUSA = QStringLiteral("Recusa simulada: confira os campos.");
const QStringList FalhasDemo::ERROS_RECUSA = {QStringLiteral("Nome já usado (recusa simulada)."),
                                              QStringLiteral("Confira o endereço.")};
const QString FalhasDemo::MENSAGEM_403 = QStringLiteral("Seu perfil não pode salvar isto (recusa simulada).");
const QString FalhasDemo::MENSAGEM_409 =
    QStringLiteral("Outro operador mudou este registro enquanto você editava (recusa simulada).");

namespace {

using L = QLatin1String;

// Indexed by Tipo, so the order must follow the enum. The position also has meaning: the types
// before "sessao" are drawn by weight, "sessao" has its own rate, and the refusals come last.
// These names are also the keys of the JSON figures and the words accepted by --falhas-tipos.
const char* const NOMES[FalhasDemo::QUANTIDADE_TIPOS] = {
    "atraso",       "erro500_mensagem", "erro500_erros", "erro500_vazio",
    "json_quebrado", "json_truncado",   "ok_texto",      "tipos_trocados",
    "enorme",        "corte",           "sessao",        "recusa400_mensagem",
    "recusa400_erros", "recusa403",     "recusa409",
};

// O registro guarda as últimas falhas; um demo que roda dias não cresce sem fim.
constexpr int MAX_REGISTRO = 20000;

// O cliente desiste aos 20 s, mas numa máquina carregada o relógio dele
// pode disparar segundos depois; com 12 s de folga, a resposta atrasada
// nunca chega antes da desistência e vale sempre como conexão caída.
constexpr int ATRASO_MINIMO_MS = 32000;
// The extra is drawn from 0 to this value inclusive, which gives delays from 32,000 to 36,000 ms.
constexpr int ATRASO_VARIACAO_MS = 4000;

// Uma falha com "mensagem", e uma com "erros", que valem mais que a "mensagem".
RespostaRoteirizada comMensagem(const QString& mensagem, int status)
{
    return RespostaRoteirizada::json({{"ok", false}, {"mensagem", mensagem}}, status);
}

// The "mensagem" here is a decoy: if its text shows up in the client, the list of errors was
// ignored.
RespostaRoteirizada comErros(const QStringList& erros, int status)
{
    return RespostaRoteirizada::json(
        {{"ok", false}, {"mensagem", QStringLiteral("esta não aparece")}, {"erros", QJsonArray::fromStringList(erros)}},
        status);
}

// Números viram texto em qualquer profundidade.
QJsonValue numerosComoTexto(const QJsonValue& v)
{
    // Seventeen significant digits are enough to recover any double exactly: 12 becomes "12" and
    // 0.1 becomes "0.10000000000000001".
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 17);
    if (v.isArray()) {
        QJsonArray a;
        for (const QJsonValue& e : v.toArray())
            a.append(numerosComoTexto(e));
        return a;
    }
    if (v.isObject()) {
        QJsonObject o = v.toObject();
        // Only values are replaced, not keys, so the iterator stays valid during the loop.
        // Booleans, strings and nulls come back unchanged, which leaves a true "ok" as it was.
        for (auto it = o.begin(); it != o.end(); ++it)
            it.value() = numerosComoTexto(it.value());
        return o;
    }
    return v;
}

} // namespace

// Anything outside the table, including QUANTIDADE_TIPOS, which serves as "no failure", gives an
// empty string.
QString FalhasDemo::nome(Tipo tipo)
{
    return tipo >= 0 && tipo < QUANTIDADE_TIPOS ? QString::fromLatin1(NOMES[tipo]) : QString();
}

// The text carried by each refusal, with the two entries of ERROS_RECUSA joined by a space. It
// must stay in step with what aplicar sends. Types that are not refusals give an empty string.
QString FalhasDemo::textoDaRecusa(Tipo tipo)
{
    switch (tipo) {
    case Recusa400Mensagem:
        return MENSAGEM_RECUSA;
    case Recusa400Erros:
        return ERROS_RECUSA.join(QLatin1Char(' '));
    case Recusa403:
        return MENSAGEM_403;
    case Recusa409:
        return MENSAGEM_409;
    default:
        return {};
    }
}

// Goes by the suffix alone: a POST to /app/atualizacoes_salvar.php counts as a save, but one to
// /app/politicas_ia.php does not, although it also changes data.
bool FalhasDemo::ehSalvamento(const RequisicaoGravada& req)
{
    return req.metodo == QLatin1String("POST") && req.caminho.endsWith(QLatin1String("_salvar.php"));
}

// The comparison is exact, including case. An unknown name gives -1, which daLinhaDeComando
// reports as an invalid item.
int FalhasDemo::tipoDoNome(const QString& nome)
{
    for (int i = 0; i < QUANTIDADE_TIPOS; ++i)
        if (nome == L(NOMES[i]))
            return i;
    return -1;
}

FalhasDemo::FalhasDemo(ServidorTeste& servidor, const Config& config, QObject* pai)
    : QObject(pai), m_servidor(servidor), m_config(config), m_sorteio(config.semente)
{
    // Completes a short list with weight 1 and then cuts a long one, so sortearTipo can index
    // every weighted type without checking the size.
    while (m_config.pesos.size() < SessaoExpirada)
        m_config.pesos.append(1.0);
    m_config.pesos.resize(SessaoExpirada);
    // Both start delays in the configuration and the times in the log count from here, not from
    // the first request.
    m_relogio.start();
    m_servidor.roteirizarFuncao(
        QStringLiteral("GET"), ROTA_FIGURAS,
        [this](const RequisicaoGravada&) {
            QJsonObject f = figuras();
            // A própria consulta está em voo enquanto é respondida.
            f.insert(QStringLiteral("em_voo"), qMax(0, m_servidor.emVoo() - 1));
            return RespostaRoteirizada::json(f);
        },
        false);
    m_servidor.definirAlterador(
        [this](const RequisicaoGravada& req, RespostaRoteirizada& r) { alterar(req, r); });
    // The boolean returned tells the server whether r already holds a refusal.
    m_servidor.definirPorteiro(
        [this](const RequisicaoGravada& req, RespostaRoteirizada& r) { return recusar(req, r); });
}

FalhasDemo::~FalhasDemo()
{
    // The hooks capture this, so leaving them in place would make the server call a destroyed
    // object.
    m_servidor.definirAlterador({});
    m_servidor.definirPorteiro({});
    // The figures handler captures this too, so a fixed 404 takes its place.
    m_servidor.roteirizar(QStringLiteral("GET"), ROTA_FIGURAS, RespostaRoteirizada(404, QByteArray()).semToken());
}

// Runs in three steps: count the request, check whether it repeats one that was cut, and then draw
// whether to spoil the answer. Counting comes first, so requests whose answer cannot be spoiled
// still appear in the figures.
void FalhasDemo::alterar(const RequisicaoGravada& req, RespostaRoteirizada& r)
{
    // Sessão e figuras ficam de fora: sem entrar não há o que testar.
    static const QStringList livres = {QStringLiteral("/autenticacao.php"), QStringLiteral("/sessao.php"),
                                       QStringLiteral("/app/logout.php"), ROTA_FIGURAS};
    if (livres.contains(req.caminho))
        return;
    const QString rota = req.metodo + QLatin1Char(' ') + req.caminho;
    ++m_requisicoes;
    ++m_porRota[rota];
    const qint64 agora = m_relogio.elapsed();
    // A client may repeat by itself a request whose connection dropped. If the same route is asked
    // for within 2,000 ms of a cut, that cut is marked as repeated.
    const auto corte = m_cortes.constFind(rota);
    if (corte != m_cortes.constEnd()) {
        if (agora - corte->first <= 2000) {
            // The cut keeps its absolute number, and the difference is how many entries the log
            // has already dropped. With 20,005 recorded and 20,000 kept, 5 are gone: number 7 is
            // at index 2, while number 3 gives -2 and is skipped.
            const qint64 i = corte->second - (m_registrados - m_registro.size());
            if (i >= 0 && i < m_registro.size())
                m_registro[i].repetida = true;
        }
        // Removed whether or not it was marked, so just the first request after a cut can count as
        // its repetition.
        m_cortes.erase(corte);
    }

    // Só se estraga uma resposta boa: um 401 ou 404 estragado diria outra coisa ao cliente.
    if (r.status != 200 || r.modo != RespostaRoteirizada::Responder
        || !QJsonDocument::fromJson(r.corpo).isObject())
        return;

    // Sorteios sempre na mesma ordem, para a semente repetir a corrida.
    const double dadoSessao = m_sorteio.generateDouble();
    // Drawn even when the session failure wins or the quiet period is still running, so the clock
    // does not change how many numbers this step uses.
    const double dado = m_sorteio.generateDouble();
    // QUANTIDADE_TIPOS means no failure. The session is tested first and has its own limit, taken
    // from the count in m_falhas. Otherwise a taxa of 0.2 spoils the answer when dado is 0.15 and
    // leaves it alone when it is 0.2.
    Tipo tipo = QUANTIDADE_TIPOS;
    if (agora >= m_config.sessaoAposMs && m_falhas[SessaoExpirada] < m_config.maxSessao
        && dadoSessao < m_config.taxaSessao)
        tipo = SessaoExpirada;
    else if (agora >= m_config.inicioMs && dado < m_config.taxa)
        tipo = sortearTipo();
    // Also covers the case where all the weights are zero and sortearTipo has nothing to choose.
    if (tipo == QUANTIDADE_TIPOS)
        return;

    aplicar(tipo, r);
    // Must come before registrar: at this point m_registrados is the number this failure is about
    // to receive, and registrar then increments it.
    if (tipo == Corte)
        m_cortes.insert(rota, {agora, m_registrados});
    registrar(rota, agora, tipo);
}

// Returns true when r has been filled with a refusal. With a rate of 0 it leaves before drawing,
// so the sequence used by alterar is the same as if refusals did not exist.
bool FalhasDemo::recusar(const RequisicaoGravada& req, RespostaRoteirizada& r)
{
    // Sem sessão válida a rota responde 401, não uma recusa.
    if (m_config.taxaRecusa <= 0 || !ehSalvamento(req) || m_servidor.usuarioDoToken(req.token()).isEmpty())
        return false;
    const qint64 agora = m_relogio.elapsed();
    // Drawn before the quiet period is checked, so a save uses up one number here on either side
    // of that limit.
    const double dado = m_sorteio.generateDouble();
    if (agora < m_config.inicioMs || dado >= m_config.taxaRecusa)
        return false;
    const Tipo tipo = sortearRecusa();
    aplicar(tipo, r);
    registrar(req.metodo + QLatin1Char(' ') + req.caminho, agora, tipo);
    return true;
}

// Keeps two kinds of count: m_falhas and m_registrados only grow, while the log loses its oldest
// entry past the limit. The gap between m_registrados and the log size is what alterar uses to
// find an old cut.
void FalhasDemo::registrar(const QString& rota, qint64 agora, Tipo tipo)
{
    ++m_falhas[tipo];
    m_registro.append(Registro{agora, rota, tipo, false});
    ++m_registrados;
    if (m_registro.size() > MAX_REGISTRO)
        m_registro.removeFirst();
}

// Weighted choice: a point is drawn in the sum of the weights and each weight is taken off until
// the point falls inside one. With weights 1 and 3 and the rest 0, a draw of 0.5 gives x = 2. That
// is past the first, x becomes 1, and 1 < 3 picks the second.
FalhasDemo::Tipo FalhasDemo::sortearTipo()
{
    double total = 0;
    for (double p : std::as_const(m_config.pesos))
        total += qMax(0.0, p);
    double x = m_sorteio.generateDouble() * total;
    for (int i = 0; i < SessaoExpirada; ++i) {
        // Negative weights count as zero here as in the sum above. The two must agree, or the
        // point could fall outside all the ranges.
        const double p = qMax(0.0, m_config.pesos.at(i));
        if (p > 0 && x < p)
            return Tipo(i);
        x -= p;
    }
    // With a positive total, this is reached only if rounding leaves x just past the last weight.
    // With a total of zero there is nothing to draw, and the caller treats the result as no
    // failure.
    return total > 0 ? Erro500Vazio : QUANTIDADE_TIPOS;
}

FalhasDemo::Tipo FalhasDemo::sortearRecusa()
{
    // The limit of bounded is exclusive, so QUANTIDADE_TIPOS cannot come out, and the refusals all
    // have the same chance.
    return Tipo(PRIMEIRA_RECUSA + int(m_sorteio.bounded(quint32(QUANTIDADE_TIPOS - PRIMEIRA_RECUSA))));
}

// Some types change one aspect of r and others replace it whole. Several cases draw again from
// m_sorteio, so adding or removing a draw here changes everything that follows for the same seed.
void FalhasDemo::aplicar(Tipo tipo, RespostaRoteirizada& r)
{
    const QJsonObject original = QJsonDocument::fromJson(r.corpo).object();
    switch (tipo) {
    case Atraso:
        // The body stays good: the failure lies only in arriving after the client has given up.
        r.atrasoMs = ATRASO_MINIMO_MS + int(m_sorteio.bounded(ATRASO_VARIACAO_MS + 1));
        break;
    case Erro500Mensagem:
        r = comMensagem(MENSAGEM_500, 500);
        break;
    case Erro500Erros:
        r = comErros(ERROS_500, 500);
        break;
    case Erro500Vazio:
        // Sem corpo, ou com um objeto que não diz nada: os dois dão "HTTP 500".
        r = m_sorteio.bounded(2) == 0
            ? RespostaRoteirizada(500, QByteArray(), QByteArray("text/plain"))
            : RespostaRoteirizada::json({{"ok", false}, {"mensagem", QString()}}, 500);
        break;
    case JsonQuebrado: {
        // None of the four is valid JSON. The last one needs its explicit length because it
        // contains a zero byte, where a plain C string would end.
        static const QByteArray corpos[] = {
            QByteArray("{\"ok\": true, \"dispositivos\": ["),
            QByteArray("<html><body><h1>502 Bad Gateway</h1></body></html>"),
            QByteArray("{\"ok\": true,, }"),
            QByteArray("\xff\xfe\x00{ok", 6),
        };
        // Status 200 is kept on purpose in this type: only reading the body shows that something
        // is wrong.
        r = RespostaRoteirizada::bruto(corpos[m_sorteio.bounded(4)], 200);
        break;
    }
    case JsonTruncado:
        // Cuts by bytes, so 100 become 50 and the closing brace is lost. The minimum of 1 keeps
        // the body from being empty.
        r.corpo = r.corpo.left(qMax<qsizetype>(1, r.corpo.size() / 2));
        break;
    case OkTexto: {
        QJsonObject o = original;
        // The rest of the object stays intact, so the only difference is a string where a boolean
        // is expected.
        o.insert(QStringLiteral("ok"), QStringLiteral("true"));
        r.corpo = QJsonDocument(o).toJson(QJsonDocument::Compact);
        break;
    }
    case TiposTrocados: {
        QJsonObject o = original;
        if (m_sorteio.bounded(2) == 0) {
            // Listas e objetos de cima viram texto ("dispositivos" como string).
            for (auto it = o.begin(); it != o.end(); ++it)
                if (it.key() != L("ok") && (it.value().isArray() || it.value().isObject()))
                    it.value() = QStringLiteral("[texto no lugar de %1]").arg(it.key());
        } else {
            // The other half of the draws: lists and objects keep their shape and only the numbers
            // inside them change type.
            o = numerosComoTexto(o).toObject();
        }
        r.corpo = QJsonDocument(o).toJson(QJsonDocument::Compact);
        break;
    }
    case Enorme: {
        // 3 a 6 MB de texto numa chave que o cliente não lê, montados direto em bytes.
        const int mb = 3 + int(m_sorteio.bounded(4));
        QByteArray corpo = QJsonDocument(original).toJson(QJsonDocument::Compact);
        // Relies on the compact format, where the brace is the last byte. The brace is put back
        // together with the end of the list.
        corpo.chop(1); // o "}" final
        corpo.reserve(corpo.size() + mb * 1024 * 1024 + 64);
        // An empty object has nothing before the new key, and a comma there would make the JSON
        // invalid.
        corpo += original.isEmpty() ? "\"preenchimento\":[" : ",\"preenchimento\":[";
        // With its two quotes each piece has 1,024 bytes, so mb * 1024 pieces make mb megabytes.
        // For 3 MB that is 3,072 pieces, plus the 3,071 commas between them.
        const QByteArray pedaco = '"' + QByteArray(1022, 'x') + '"';
        for (int i = 0; i < mb * 1024; ++i) {
            if (i > 0)
                corpo += ',';
            corpo += pedaco;
        }
        corpo += "]}";
        r.corpo = corpo;
        break;
    }
    case Corte:
        r.modo = RespostaRoteirizada::CortarNoMeio;
        break;
    case SessaoExpirada:
        // The tokens are revoked along with the answer, so the 401 is not limited to this one
        // request and the client has to sign in again.
        m_servidor.revogarTodos();
        r = comMensagem(MENSAGEM_SESSAO, 401);
        break;
    case Recusa400Mensagem:
        r = comMensagem(MENSAGEM_RECUSA, 400);
        break;
    case Recusa400Erros:
        r = comErros(ERROS_RECUSA, 400);
        break;
    case Recusa403:
        r = comMensagem(MENSAGEM_403, 403);
        break;
    case Recusa409:
        r = comMensagem(MENSAGEM_409, 409);
        break;
    // Listed instead of using a default, so the compiler can warn when a new type has no case.
    case QUANTIDADE_TIPOS:
        break;
    }
}

// Types that have not occurred are listed with 0. The total comes from the counters and not from
// the log, so it can be larger than the log once old entries have been dropped.
QJsonObject FalhasDemo::figuras() const
{
    QJsonObject porRota;
    for (auto it = m_porRota.cbegin(); it != m_porRota.cend(); ++it)
        porRota.insert(it.key(), it.value());
    QJsonObject falhas;
    int total = 0;
    for (int i = 0; i < QUANTIDADE_TIPOS; ++i) {
        falhas.insert(nome(Tipo(i)), m_falhas[i]);
        total += m_falhas[i];
    }
    QJsonArray registro;
    for (const Registro& r : m_registro)
        registro.append(QJsonObject{
            {"ms", double(r.ms)}, {"rota", r.rota}, {"tipo", nome(r.tipo)}, {"repetida", r.repetida}});
    return QJsonObject{{"ok", true},
                       {"ms", double(m_relogio.elapsed())},
                       {"requisicoes", m_requisicoes},
                       {"por_rota", porRota},
                       {"falhas", falhas},
                       {"falhas_total", total},
                       {"em_voo", m_servidor.emVoo()},
                       {"em_voo_max", m_servidor.maxEmVoo()},
                       {"registro", registro}};
}

// Same counters as figuras(), but types without failures are left out and the log is not printed.
// The routes are sorted so that two runs can be compared line by line.
QString FalhasDemo::figurasEmTexto() const
{
    QString t;
    QTextStream s(&t);
    s << "Figuras do modo de falhas (semente " << m_config.semente << ", " << m_relogio.elapsed() / 1000
      << " s)\n";
    s << "  requisições: " << m_requisicoes << '\n';
    QStringList rotas = m_porRota.keys();
    rotas.sort();
    for (const QString& r : std::as_const(rotas))
        s << "    " << r << ": " << m_porRota.value(r) << '\n';
    int total = 0;
    for (int i = 0; i < QUANTIDADE_TIPOS; ++i)
        total += m_falhas[i];
    s << "  falhas: " << total << '\n';
    for (int i = 0; i < QUANTIDADE_TIPOS; ++i)
        if (m_falhas[i] > 0)
            s << "    " << nome(Tipo(i)) << ": " << m_falhas[i] << '\n';
    s << "  em voo agora: " << m_servidor.emVoo() << ", no máximo: " << m_servidor.maxEmVoo() << '\n';
    return t;
}

// The defaults given here are what daLinhaDeComando reads when an option is absent, so they must
// pass its own checks. The option "falhas" has none, because its presence is what turns the mode
// on.
void FalhasDemo::acrescentarOpcoes(QCommandLineParser& opcoes)
{
    // Only the types that accept a weight go into the help text, in line with what the parser
    // accepts.
    QStringList tipos;
    for (int i = 0; i < SessaoExpirada; ++i)
        tipos << nome(Tipo(i));
    opcoes.addOptions({
        {QStringLiteral("falhas"),
         QStringLiteral("Modo de falhas: parte das requisições (0 a 1) que recebe uma falha."),
         QStringLiteral("TAXA")},
        {QStringLiteral("semente"), QStringLiteral("Semente do sorteio das falhas (padrão 1)."),
         QStringLiteral("N"), QStringLiteral("1")},
        {QStringLiteral("falhas-tipos"),
         QStringLiteral("Pesos dos tipos de falha, \"tipo=peso,...\" (os não citados pesam 1). Tipos: %1.")
             .arg(tipos.join(QStringLiteral(", "))),
         QStringLiteral("LISTA")},
        {QStringLiteral("falhas-inicio"), QStringLiteral("Segundos sem falha depois de subir (padrão 0)."),
         QStringLiteral("S"), QStringLiteral("0")},
        {QStringLiteral("falhas-401"),
         QStringLiteral("Chance de um 401 com os tokens revogados em cada requisição (padrão 0.002)."),
         QStringLiteral("TAXA"), QStringLiteral("0.002")},
        {QStringLiteral("falhas-401-apos"), QStringLiteral("Segundos antes de poder haver 401 (padrão 0)."),
         QStringLiteral("S"), QStringLiteral("0")},
        {QStringLiteral("falhas-401-max"), QStringLiteral("Quantos 401 no máximo (padrão 1)."),
         QStringLiteral("N"), QStringLiteral("1")},
        {QStringLiteral("falhas-recusas"),
         QStringLiteral("Parte dos salvamentos (0 a 1) recusada com 400, 403 ou 409, sem gravar (padrão 0)."),
         QStringLiteral("TAXA"), QStringLiteral("0")},
    });
}

// A null result has two meanings, told apart by erro: empty when the failure mode was not
// requested, filled when some option is invalid.
std::unique_ptr<FalhasDemo> FalhasDemo::daLinhaDeComando(const QCommandLineParser& opcoes,
                                                         ServidorTeste& servidor, QString& erro)
{
    erro.clear();
    if (!opcoes.isSet(QStringLiteral("falhas")))
        return nullptr;
    // Both helpers write the value and return whether there is still no error. Chained with ||
    // below, they stop at the first bad option, and the message refers to that one.
    auto taxaDe = [&](const QString& opcao, double& saida) {
        bool ok = false;
        saida = opcoes.value(opcao).toDouble(&ok);
        if (!ok || saida < 0 || saida > 1)
            erro = QStringLiteral("--%1 precisa de um número de 0 a 1: %2").arg(opcao, opcoes.value(opcao));
        return erro.isEmpty();
    };
    auto inteiroDe = [&](const QString& opcao, qint64& saida) {
        bool ok = false;
        saida = opcoes.value(opcao).toLongLong(&ok);
        if (!ok || saida < 0)
            erro = QStringLiteral("--%1 precisa de um inteiro não negativo: %2").arg(opcao, opcoes.value(opcao));
        return erro.isEmpty();
    };

    Config c;
    qint64 semente = 0, inicio = 0, apos = 0, maximo = 0;
    if (!taxaDe(QStringLiteral("falhas"), c.taxa) || !taxaDe(QStringLiteral("falhas-401"), c.taxaSessao)
        || !taxaDe(QStringLiteral("falhas-recusas"), c.taxaRecusa)
        || !inteiroDe(QStringLiteral("semente"), semente) || !inteiroDe(QStringLiteral("falhas-inicio"), inicio)
        || !inteiroDe(QStringLiteral("falhas-401-apos"), apos)
        || !inteiroDe(QStringLiteral("falhas-401-max"), maximo))
        return nullptr;
    // The conversion keeps the low 32 bits, so 4294967297 gives the same run as 1.
    c.semente = quint32(semente);
    c.inicioMs = inicio * 1000;
    c.sessaoAposMs = apos * 1000;
    // Limited before narrowing to int, so a huge number cannot wrap around and become negative.
    c.maxSessao = int(qMin<qint64>(maximo, 1000000));
    // The list only changes the types it names. With "corte=5,atraso=0" the other eight stay at 1,
    // the total is 13, and a cut comes out in 5 of 13 draws while a delay does not come out.
    c.pesos = QList<double>(SessaoExpirada, 1.0);
    const QString lista = opcoes.value(QStringLiteral("falhas-tipos"));
    for (const QString& item : lista.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList par = item.trimmed().split(QLatin1Char('='));
        // An item without exactly one "=" gets -1 and is refused just like an unknown name.
        const int tipo = par.size() == 2 ? tipoDoNome(par.at(0).trimmed()) : -1;
        bool ok = false;
        const double peso = par.size() == 2 ? par.at(1).toDouble(&ok) : 0;
        // A sessão e as recusas têm taxa própria, fora dos pesos.
        if (tipo < 0 || tipo >= SessaoExpirada || !ok || peso < 0) {
            erro = QStringLiteral("--falhas-tipos: item inválido \"%1\"").arg(item);
            return nullptr;
        }
        // If a type is repeated in the list, the last weight is the one that stays.
        c.pesos[tipo] = peso;
    }
    return std::make_unique<FalhasDemo>(servidor, c);
}

void FalhasDemo::imprimir() const
{
    // Flushed at once, so the text is out before the process ends and can be read while the server
    // is still running.
    QTextStream(stdout) << figurasEmTexto() << Qt::flush;
}

#ifdef Q_OS_UNIX
namespace {
// Global because a signal handler receives no pointer to the object. The value -1 means the pair
// has not been created yet.
int g_tubo[2] = {-1, -1};

// Does nothing but write one byte with the signal number. A signal can interrupt the program
// anywhere, and write is one of the few calls allowed there, unlike Qt functions or memory
// allocation.
void aoSinal(int sinal)
{
    const char c = char(sinal);
    [[maybe_unused]] const auto n = ::write(g_tubo[1], &c, 1);
}
} // namespace
#endif

// Needs the application object to exist already, since it connects to qApp. On Unix a second call
// in the same process only adds the print on exit: the pair already exists, so the signals stay
// with the object that installed them.
void FalhasDemo::imprimirAoSair()
{
    connect(qApp, &QCoreApplication::aboutToQuit, this, &FalhasDemo::imprimir);
#ifdef Q_OS_UNIX
    // O sinal só escreve num tubo; a impressão acontece no laço de eventos.
    if (g_tubo[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM, 0, g_tubo) != 0)
        return;
    // Watches the end opposite to the one aoSinal writes to. As a child of this object it is
    // destroyed with it.
    auto* aviso = new QSocketNotifier(g_tubo[0], QSocketNotifier::Read, this);
    connect(aviso, &QSocketNotifier::activated, this, [this] {
        char c = 0;
        // Takes one byte per activation. If several signals arrive together, the remaining bytes
        // activate the notifier again.
        if (::read(g_tubo[0], &c, 1) != 1)
            return;
        // SIGUSR1 prints and lets the server go on, so the figures can be read several times in a
        // run. The other two signals end the event loop in an orderly way.
        if (c == SIGUSR1)
            imprimir();
        else
            QCoreApplication::quit(); // aboutToQuit imprime
    });
    // The handlers are installed last, when the pair and its reader are ready, so aoSinal has
    // somewhere to write.
    struct sigaction acao {};
    acao.sa_handler = aoSinal;
    sigemptyset(&acao.sa_mask);
    // Lets system calls interrupted by the signal resume instead of failing with EINTR.
    acao.sa_flags = SA_RESTART;
    sigaction(SIGUSR1, &acao, nullptr);
    sigaction(SIGINT, &acao, nullptr);
    sigaction(SIGTERM, &acao, nullptr);
#endif
}

} // namespace zarn::teste
