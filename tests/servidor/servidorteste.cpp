/*
 * Answers HTTP requests inside the test process with scripted, computed or built-in replies.
 * MotorHttp lets Qt parse a request and passes it, with the raw socket, to ServidorTeste::tratar.
 * That method records the request, asks the gatekeeper hook, the registered routes or the built-in
 * session endpoints for a reply, and lets a second hook alter it. The reply then goes to agendar,
 * or waits in m_segurados until soltar releases its path. agendar does the writing later, from a
 * timer, so the event loop must be running for a client to get anything.
 */
#include "servidor/servidorteste.h"

#include <QAbstractHttpServer>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QEventLoop>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QMetaEnum>
#include <QPointer>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace zarn::teste {

namespace {

const QString MSG_SESSAO_INVALIDA = QStringLiteral("Sessão inválida ou expirada.");

// The name is the first half of a route key, as in "GET /mapa.php". An unlisted method becomes
// "?", which a route registered under "*" still matches.
QString nomeDoMetodo(QHttpServerRequest::Method m)
{
    switch (m) {
    case QHttpServerRequest::Method::Get: return QStringLiteral("GET");
    case QHttpServerRequest::Method::Put: return QStringLiteral("PUT");
    case QHttpServerRequest::Method::Delete: return QStringLiteral("DELETE");
    case QHttpServerRequest::Method::Post: return QStringLiteral("POST");
    case QHttpServerRequest::Method::Head: return QStringLiteral("HEAD");
    case QHttpServerRequest::Method::Options: return QStringLiteral("OPTIONS");
    case QHttpServerRequest::Method::Patch: return QStringLiteral("PATCH");
    case QHttpServerRequest::Method::Connect: return QStringLiteral("CONNECT");
    case QHttpServerRequest::Method::Trace: return QStringLiteral("TRACE");
    default: return QStringLiteral("?");
    }
}

// The phrase is the enum key itself, so 404 gives "NotFound" without a space. A number outside the
// enum yields a null key and falls back to "Status".
QByteArray fraseDoStatus(int status)
{
    const char* chave = QMetaEnum::fromType<QHttpServerResponder::StatusCode>().valueToKey(status);
    return chave ? QByteArray(chave) : QByteArray("Status");
}

// The length is a parameter because r.corpo is not what gets sent for a file or a cut reply. On a
// keep-alive connection it must equal the bytes written, or the client would misread where the
// next reply starts.
QByteArray cabecalhosHttp(const RespostaRoteirizada& r, qint64 tamanho, bool fechar)
{
    QByteArray h = "HTTP/1.1 " + QByteArray::number(r.status) + ' ' + fraseDoStatus(r.status) + "\r\n";
    if (!r.tipo.isEmpty())
        h += "Content-Type: " + r.tipo + "\r\n";
    h += "Content-Length: " + QByteArray::number(tamanho) + "\r\n";
    h += fechar ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
    h += "\r\n";
    return h;
}

RespostaRoteirizada falhaJson(int status, const QString& mensagem)
{
    return RespostaRoteirizada::json({{"ok", false}, {"mensagem", mensagem}}, status);
}

// Um corpo lido do disco vai ao socket nestes pedaços, sem passar de dois na fila.
constexpr qint64 PEDACO_ARQUIVO = 1 << 20;

// Escreve o arquivo no socket conforme ele escoa; o QFile é filho do socket.
void escoarArquivo(QTcpSocket* socket, const QString& caminho, const RespostaRoteirizada& r, bool fechar)
{
    auto* arquivo = new QFile(caminho, socket);
    // Opening comes before any header is written: the size is needed for Content-Length, and a
    // status line already sent could not be turned into a 404.
    if (!arquivo->open(QIODevice::ReadOnly)) {
        delete arquivo;
        socket->write(cabecalhosHttp(RespostaRoteirizada(404, QByteArray(), QByteArray()), 0, fechar));
        if (fechar)
            socket->disconnectFromHost();
        return;
    }
    socket->write(cabecalhosHttp(r, arquivo->size(), fechar));
    // Runs once directly and again whenever the socket reports bytes written. For a 5 MiB file the
    // first run queues the headers and two 1 MiB pieces; another piece is read once the queue
    // drops below 2 MiB. The isOpen test covers signals that arrive between close() and the
    // deferred deletion.
    auto encher = [socket, arquivo, fechar] {
        if (!arquivo->isOpen())
            return;
        while (socket->bytesToWrite() < 2 * PEDACO_ARQUIVO && !arquivo->atEnd()) {
            const QByteArray pedaco = arquivo->read(PEDACO_ARQUIVO);
            // A failed read moves neither the position nor the queue, so without this exit the
            // loop would spin forever.
            if (pedaco.isEmpty())
                break;
            socket->write(pedaco);
        }
        if (arquivo->atEnd()) {
            arquivo->close();
            // Deletion is deferred because this function may be running from the connection whose
            // context is arquivo.
            arquivo->deleteLater();
            if (fechar)
                socket->disconnectFromHost();
        }
    };
    QObject::connect(socket, &QIODevice::bytesWritten, arquivo, encher);
    encher();
}

QString novoToken()
{
    // 24 random bytes become a token of 48 hexadecimal characters.
    QByteArray bytes(24, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return QString::fromLatin1(bytes.toHex());
}

} // namespace

// O módulo HTTP do Qt faz a leitura do pedido; a resposta sai crua pelo
// socket para que o teste possa também fechar, calar ou estragar a conexão.
class MotorHttp : public QAbstractHttpServer {
public:
    explicit MotorHttp(ServidorTeste* dono) : m_dono(dono) {}

protected:
    bool handleRequest(const QHttpServerRequest& pedido, QTcpSocket* socket) override
    {
        RequisicaoGravada req;
        req.metodo = nomeDoMetodo(pedido.method());
        const QUrl url = pedido.url();
        req.caminho = url.path();
        // Kept encoded so that an escaped "%26" inside a value stays distinct from the "&" between
        // parameters.
        req.consulta = url.query(QUrl::FullyEncoded);
        const auto cabecalhos = pedido.headers();
        for (const auto& [nome, valor] : cabecalhos) {
            // Header names are case-insensitive, so they are stored in lower case, as the
            // "connection" lookup in tratar expects. A repeated header is joined in order: "a" and
            // "b" become "a, b".
            const QByteArray chave = nome.toLower();
            if (req.cabecalhos.contains(chave))
                req.cabecalhos[chave] += ", " + valor;
            else
                req.cabecalhos.insert(chave, valor);
        }
        req.corpo = pedido.body();
        m_dono->tratar(req, socket);
        // True tells Qt the request was taken, even though the reply is written later or not at
        // all. It also leaves missingHandler with nothing to do.
        return true;
    }

    void missingHandler(const QHttpServerRequest&, QTcpSocket*) override {}

private:
    ServidorTeste* m_dono;
};

ServidorTeste::ServidorTeste(QObject* pai)
    : QObject(pai), m_motor(std::make_unique<MotorHttp>(this))
{
    // Registered so the request can be carried by queued signal connections.
    qRegisterMetaType<RequisicaoGravada>();
}

// Defined here because deleting the engine needs the complete MotorHttp type.
ServidorTeste::~ServidorTeste() = default;

bool ServidorTeste::iniciar(quint16 porta)
{
    return iniciar(QHostAddress(QHostAddress::LocalHost), porta);
}

bool ServidorTeste::iniciar(const QHostAddress& endereco, quint16 porta)
{
    // Port 0 asks the system for a free port, so the port returned by listen is the one to keep. A
    // return of 0 means failure, and the address and port stored earlier stay as they were.
    const quint16 obtida = m_motor->listen(endereco, porta);
    if (obtida == 0)
        return false;
    m_endereco = endereco;
    m_porta = obtida;
    return true;
}

QString ServidorTeste::base() const
{
    QString host = QStringLiteral("127.0.0.1");
    if (m_endereco.protocol() == QAbstractSocket::IPv6Protocol && m_endereco != QHostAddress::AnyIPv6)
        host = QLatin1Char('[') + m_endereco.toString() + QLatin1Char(']');
    else if (!m_endereco.isNull() && m_endereco != QHostAddress::AnyIPv4 && m_endereco != QHostAddress::Any)
        host = m_endereco.toString();
    return QStringLiteral("http://%1:%2").arg(host).arg(m_porta);
}

int ServidorTeste::contar(const QString& metodo, const QString& caminho) const
{
    int n = 0;
    for (const auto& r : m_requisicoes)
        if ((metodo == QLatin1String("*") || r.metodo == metodo) && r.caminho == caminho)
            ++n;
    return n;
}

// n is the total recorded so far, not the number of new arrivals. The nested event loop lets this
// same thread serve requests while it waits. Each wake-up recomputes the time left: with ms at
// 1000 and 400 already spent, the next wait is at most 600.
bool ServidorTeste::esperarRequisicoes(int n, int ms)
{
    QElapsedTimer relogio;
    relogio.start();
    while (m_requisicoes.size() < n) {
        const qint64 resta = ms - relogio.elapsed();
        if (resta <= 0)
            return false;
        QEventLoop laco;
        connect(this, &ServidorTeste::requisicaoRecebida, &laco, &QEventLoop::quit);
        QTimer::singleShot(int(resta), &laco, &QEventLoop::quit);
        laco.exec();
    }
    return true;
}

void ServidorTeste::roteirizar(const QString& metodo, const QString& caminho,
                               const RespostaRoteirizada& r)
{
    roteirizarFila(metodo, caminho, {r});
}

void ServidorTeste::roteirizarFila(const QString& metodo, const QString& caminho,
                                   const QList<RespostaRoteirizada>& fila)
{
    // tratar reads the first element of a route without a handler, so an empty queue must not be
    // stored. A route already registered under the key stays in place.
    if (fila.isEmpty())
        return;
    Rota rota;
    rota.fila = fila;
    m_rotas.insert(metodo + QLatin1Char(' ') + caminho, rota);
}

void ServidorTeste::roteirizarFuncao(const QString& metodo, const QString& caminho,
                                     Manipulador m, bool exigeToken)
{
    Rota rota;
    // m must be callable: tratar recognises this kind of route by its handler, and the queue here
    // is empty.
    rota.manipulador = std::move(m);
    rota.exigeToken = exigeToken;
    m_rotas.insert(metodo + QLatin1Char(' ') + caminho, rota);
}

void ServidorTeste::roteirizarArquivo(const QString& metodo, const QString& caminho,
                                     const QString& arquivo, const QByteArray& tipo)
{
    Rota rota;
    // The empty body matters: agendar streams the file only while the reply has no body of its
    // own. The file is opened for each request, so changes on disk show up in later replies.
    rota.fila = {RespostaRoteirizada(200, QByteArray(), tipo)};
    rota.arquivo = arquivo;
    m_rotas.insert(metodo + QLatin1Char(' ') + caminho, rota);
}

void ServidorTeste::limparRoteiro()
{
    m_rotas.clear();
}

void ServidorTeste::definirUsuario(const QString& usuario, const QString& senha,
                                   const QJsonObject& dadosUsuario)
{
    m_contas.insert(usuario, Conta{senha, dadosUsuario});
}

void ServidorTeste::removerUsuario(const QString& usuario)
{
    m_contas.remove(usuario);
    // Tokens are checked against m_tokens alone, so removing the account without them would leave
    // its open sessions accepted.
    m_tokens.removeIf([&usuario](const auto& par) { return par.value() == usuario; });
}

QString ServidorTeste::usuarioDoToken(const QByteArray& token) const
{
    if (token.isEmpty())
        return {};
    return m_tokens.value(QString::fromLatin1(token));
}

// An exact method wins over "*". Treat the pointer as valid only until m_rotas changes.
ServidorTeste::Rota* ServidorTeste::acharRota(const RequisicaoGravada& req)
{
    auto it = m_rotas.find(req.metodo + QLatin1Char(' ') + req.caminho);
    if (it == m_rotas.end())
        it = m_rotas.find(QStringLiteral("* ") + req.caminho);
    return it == m_rotas.end() ? nullptr : &it.value();
}

bool ServidorTeste::tokenAceito(const RequisicaoGravada& req, bool exigeToken) const
{
    // Estas rotas nunca levam um token válido: o teste decide a resposta.
    static const QStringList livres = {QStringLiteral("/autenticacao.php"),
                                       QStringLiteral("/sessao.php"),
                                       QStringLiteral("/versao.php")};
    if (!exigeToken || !m_exigeToken || livres.contains(req.caminho))
        return true;
    return !usuarioDoToken(req.token()).isEmpty();
}

void ServidorTeste::tratar(RequisicaoGravada req, QTcpSocket* socket)
{
    m_requisicoes.append(req);
    // Emitted before the route lookup, so a directly connected slot can still register the route
    // that answers this very request.
    emit requisicaoRecebida(req);

    RespostaRoteirizada r;
    QString arquivo;
    if (m_porteiro && m_porteiro(req, r)) {
        // recusada na porta: a rota não roda
    } else if (Rota* rota = acharRota(req)) {
        if (rota->manipulador) {
            // The token is checked first, so a refused request causes none of the handler's side
            // effects.
            r = tokenAceito(req, rota->exigeToken) ? rota->manipulador(req)
                                                   : falhaJson(401, MSG_SESSAO_INVALIDA);
        } else if (!tokenAceito(req, rota->fila.first().exigeToken)) {
            // A refused request does not use up a queued reply.
            r = falhaJson(401, MSG_SESSAO_INVALIDA);
        } else {
            r = rota->fila.first();
            arquivo = rota->arquivo;
            // The last reply stays and repeats: with 503 then 200 queued, the first request gets
            // 503 and the later ones 200.
            if (rota->fila.size() > 1)
                rota->fila.removeFirst();
        }
    } else {
        r = embutida(req);
    }
    // This hook also sees the 401 and 404 replies and those of the gatekeeper.
    if (m_alterador)
        m_alterador(req, r);
    const bool fechar = req.cabecalho("connection").toLower() == "close";
    const auto segurado = m_segurados.find(req.caminho);
    if (segurado != m_segurados.end()) {
        // A held request is not counted in m_emVoo yet; that starts when soltar calls agendar, as
        // does its delay.
        segurado->append({QPointer<QTcpSocket>(socket), r, fechar, arquivo});
        return;
    }
    agendar(socket, r, fechar, arquivo);
}

void ServidorTeste::soltar(const QString& caminho)
{
    // Taking the entry out also ends the hold, so later requests for this path are answered
    // directly. Clients that left in the meantime have a null socket and are skipped.
    const QList<Segurada> lista = m_segurados.take(caminho);
    for (const Segurada& s : lista) {
        if (s.socket)
            agendar(s.socket, s.resposta, s.fechar, s.arquivo);
    }
}

// Reached only when no registered route matched, so a test can override any of these endpoints.
RespostaRoteirizada ServidorTeste::embutida(const RequisicaoGravada& req)
{
    if (req.caminho == QLatin1String("/autenticacao.php")) {
        const QJsonObject corpo = req.json();
        const QString usuario = corpo.value("usuario").toString();
        const auto conta = m_contas.constFind(usuario);
        // Without the isString test, a missing or numeric password would read as an empty string
        // and match an account whose password is empty.
        if (conta == m_contas.constEnd() || !corpo.value("senha").isString()
            || corpo.value("senha").toString() != conta->senha)
            return falhaJson(401, QStringLiteral("Usuário ou senha inválidos."));
        const QString token = novoToken();
        m_tokens.insert(token, usuario);
        const QString expira =
            QDateTime::currentDateTime().addDays(30).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return RespostaRoteirizada::json(
            {{"ok", true}, {"token", token}, {"expira_em", expira}, {"usuario", conta->dados}});
    }
    if (req.caminho == QLatin1String("/sessao.php")) {
        const QString usuario = usuarioDoToken(req.token());
        if (usuario.isEmpty())
            return falhaJson(401, MSG_SESSAO_INVALIDA);
        return RespostaRoteirizada::json({{"ok", true}, {"usuario", m_contas.value(usuario).dados}});
    }
    if (req.caminho == QLatin1String("/app/logout.php")) {
        // With tokens switched off server-wide, logging out with an unknown token still succeeds.
        if (m_tokens.remove(QString::fromLatin1(req.token())) == 0 && m_exigeToken)
            return falhaJson(401, MSG_SESSAO_INVALIDA);
        return RespostaRoteirizada::json({{"ok", true}});
    }
    return RespostaRoteirizada(404, QByteArray(), QByteArray());
}

void ServidorTeste::agendar(QTcpSocket* socket, const RespostaRoteirizada& r, bool fecharDepois,
                            const QString& arquivo)
{
    // Em voo até a resposta sair ou a conexão cair, o que vier antes: uma
    // resposta atrasada cujo cliente desistiu não conta mais.
    struct Voo {
        bool aberto = true;
        QMetaObject::Connection queda;
        QMetaObject::Connection fim;
    };
    // Shared by the timer and both socket signals; the flag makes whichever comes first lower the
    // count, and only once.
    auto voo = std::make_shared<Voo>();
    m_maxEmVoo = qMax(m_maxEmVoo, ++m_emVoo);
    auto concluir = [this, voo] {
        if (!voo->aberto)
            return;
        voo->aberto = false;
        --m_emVoo;
        // Desfaz o ciclo voo -> conexão -> função -> voo.
        disconnect(voo->queda);
        disconnect(voo->fim);
    };
    voo->queda = connect(socket, &QAbstractSocket::disconnected, this, concluir);
    voo->fim = connect(socket, &QObject::destroyed, this, concluir);

    // Placed after the connections so that a silent request still counts as in flight until its
    // socket drops.
    if (r.modo == RespostaRoteirizada::NuncaResponder)
        return; // a conexão fica aberta e calada

    // Sempre fora da pilha do módulo HTTP: fechar o socket ali dentro
    // destruiria o pedido que ele ainda está usando.
    QPointer<QTcpSocket> alvo(socket);
    QTimer::singleShot(qMax(0, r.atrasoMs), this, [alvo, r, fecharDepois, concluir, arquivo] {
        // Done before writing, so a client that reacts to this reply with a new request does not
        // inflate m_maxEmVoo.
        concluir();
        if (!alvo || alvo->state() != QAbstractSocket::ConnectedState)
            return;
        switch (r.modo) {
        case RespostaRoteirizada::Responder:
            // O gancho pode ter trocado a resposta do arquivo por outra com corpo.
            if (!arquivo.isEmpty() && r.corpo.isEmpty()) {
                escoarArquivo(alvo, arquivo, r, fecharDepois);
                break;
            }
            alvo->write(cabecalhosHttp(r, r.corpo.size(), fecharDepois));
            alvo->write(r.corpo);
            if (fecharDepois)
                alvo->disconnectFromHost();
            break;
        case RespostaRoteirizada::FecharSemResposta:
            // abort() drops the connection at once, whereas disconnectFromHost() in the other
            // cases first sends what is queued.
            alvo->abort();
            break;
        case RespostaRoteirizada::LixoBruto:
            alvo->write(r.corpo.isEmpty() ? QByteArray("\x01\x02\xff isto nao e HTTP\r\n\r\n")
                                          : r.corpo);
            alvo->disconnectFromHost();
            break;
        case RespostaRoteirizada::CortarNoMeio: {
            // A body under two bytes could not be visibly cut, so 64 filler bytes stand in: the
            // header promises 64 and only 32 are sent.
            const QByteArray corpo = r.corpo.size() >= 2 ? r.corpo : QByteArray(64, 'x');
            alvo->write(cabecalhosHttp(r, corpo.size(), true));
            alvo->write(corpo.left(corpo.size() / 2));
            alvo->disconnectFromHost();
            break;
        }
        case RespostaRoteirizada::NuncaResponder:
            break;
        }
    });
}

} // namespace zarn::teste
