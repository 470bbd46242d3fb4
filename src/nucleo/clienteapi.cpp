/*
 * Talks to the server over HTTP: builds each request, sends it through one network manager and
 * turns the reply into signals and callbacks. The operations from buscarMapa to buscarCredencial
 * are wrappers that end in requisitar, which sorts a reply into success, expired session, no
 * connection or server error; downloads, uploads, the version query, login, resume and logout read
 * their own replies. entrar or retomar has to succeed before m_sessao holds the token that
 * authorised requests carry, and sair or a 401 in requisitar empties it. Replies are handled
 * later, from the event loop.
 */
#include "nucleo/clienteapi.h"

#include "nucleo/leitores.h"
#include "nucleo/leituras.h"

#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>
#include <QUrl>
#include <memory>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#endif

namespace zarn {

namespace {

// Limits for setTransferTimeout, which cuts a transfer after that long without any bytes moving,
// not after that long in total: 20 s for JSON, 10 min for files and 4 s for the logout.
constexpr int LIMITE_JSON_MS = 20000;
constexpr int LIMITE_ARQUIVO_MS = 600000;
constexpr int LIMITE_SAIDA_MS = 4000;
// Baixa para arquivo: o tanto que a resposta guarda antes de o laço de eventos
// ler (segura a memória), o bloco copiado de cada vez da resposta ao arquivo,
// o trecho escrito que já se manda ao disco e o tanto do corpo de um erro que
// vale guardar.
constexpr qint64 BUFFER_BAIXA = 1 << 20;
constexpr qint64 BLOCO_BAIXA = 1 << 20;
// 8 << 20 is 8388608 bytes, the size of eight full blocks of BLOCO_BAIXA.
constexpr qint64 TRECHO_AO_DISCO = 8 << 20;
constexpr qint64 MAX_CORPO_ERRO = 64 * 1024;

const QString SEM_ENDERECO = QStringLiteral("Endereço do servidor não configurado.");

// Guarda do objeto de contexto: sem contexto, as respostas sempre rodam;
// com contexto, só enquanto ele existir.
class Guarda {
public:
    // m_tem remembers whether there was a contexto at all, because a QPointer that was null from
    // the start and one whose object has died look the same.
    explicit Guarda(const QObject* contexto) : m_tem(contexto != nullptr), m_ptr(contexto) {}
    bool vivo() const { return !m_tem || !m_ptr.isNull(); }

private:
    bool m_tem;
    QPointer<const QObject> m_ptr;
};

// O destino de uma baixa: um QSaveFile escrito sem buffer próprio. O commit
// espera o disco receber tudo; por isso cada trecho escrito já é mandado ao
// disco sem esperar, e no fim só falta o último trecho: a confirmação de um
// backup de gigabytes não trava a janela por segundos.
class ArquivoDaBaixa {
public:
    explicit ArquivoDaBaixa(const QString& caminho) : m_arquivo(caminho) {}
    // Unbuffered passes each write straight to the system. Bytes still held in a Qt buffer would
    // not be in the file yet when mandarAoDisco asks for their range to be written.
    bool abrir() { return m_arquivo.open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    bool escrever(QByteArrayView dados)
    {
        // A short write, as on a full disk, counts as failure and leaves m_escrito where it was.
        if (m_arquivo.write(dados.data(), dados.size()) != dados.size())
            return false;
        m_escrito += dados.size();
        // With full 1 MiB blocks, the eighth one brings m_escrito to 8 MiB while m_noDisco is
        // still 0, so the range from 0 to 8 MiB is sent and the next request starts at 8 MiB.
        if (m_escrito - m_noDisco >= TRECHO_AO_DISCO)
            mandarAoDisco();
        return true;
    }
    // Until commit succeeds the data sits in the temporary of QSaveFile, and only then does it
    // replace the file at the path.
    bool confirmar() { return m_arquivo.commit(); }
    // O arquivo que estava no caminho fica como estava e o temporário some.
    void desistir()
    {
        m_arquivo.cancelWriting();
        // After cancelWriting, commit returns false and just removes the temporary. Doing it here
        // means not having to wait for the object to be destroyed.
        m_arquivo.commit();
    }

private:
    void mandarAoDisco()
    {
#ifdef Q_OS_LINUX
        // Só começa a escrita no disco; não espera por ela.
        ::sync_file_range(m_arquivo.handle(), m_noDisco, m_escrito - m_noDisco, SYNC_FILE_RANGE_WRITE);
#endif
        // Advances on every platform; outside Linux this is all the method does, and the flushing
        // is left to commit.
        m_noDisco = m_escrito;
    }

    QSaveFile m_arquivo;
    qint64 m_escrito = 0;
    qint64 m_noDisco = 0;
};

// Zero means that no HTTP answer came, as with a refused connection or a timeout: the attribute is
// then an invalid QVariant, whose toInt is 0. The reply handlers use it to tell a connection
// failure from an error sent by the server.
int statusDe(QNetworkReply* r)
{
    return r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// Uma resposta abortada já vem fechada: ler dela só gera aviso no console.
QByteArray corpoDe(QNetworkReply* r)
{
    return r->isOpen() ? r->readAll() : QByteArray();
}

// Um token só serve se puder viajar num cabeçalho sem mudar o pedido.
bool tokenUtil(const QString& token)
{
    if (token.isEmpty())
        return false;
    for (const QChar c : token) {
        // Refuses the space, the control characters below it and DEL. A line break inside the
        // token, for instance, would end the Authorization header early.
        if (c.unicode() <= 0x20 || c.unicode() == 0x7f)
            return false;
    }
    return true;
}

// A mensagem de um HTTP 400 ou acima, pela ordem de preferência dos campos.
QString mensagemDeErro(const QJsonObject& resposta, int status, const QString& caminho)
{
    QString msg;
    const QJsonValue mensagem = resposta.value(QStringLiteral("mensagem"));
    if (mensagem.isString())
        msg = mensagem.toString();
    if (msg.isEmpty())
        msg = lerTexto(resposta.value(QStringLiteral("erro")));
    // A list with entries replaces whatever was found above: mensagem "a" together with erros
    // ["b", "c"] gives "b c".
    const QJsonValue erros = resposta.value(QStringLiteral("erros"));
    if (erros.isArray() && !erros.toArray().isEmpty()) {
        QStringList partes;
        for (const QJsonValue& e : erros.toArray())
            partes << lerTexto(e);
        msg = partes.join(QLatin1Char(' '));
    }
    // An empty resposta (no body, no JSON object, or an object without fields) is what marks a 404
    // as a path the server lacks. A 404 that has fields but yields no text ends as "HTTP 404".
    if (msg.isEmpty() && status == 404 && resposta.isEmpty())
        msg = QStringLiteral("este servidor não tem %1 — ele é de uma versão anterior a essa função")
                  .arg(caminho);
    if (msg.isEmpty())
        msg = QStringLiteral("HTTP %1").arg(status);
    return msg;
}

}

ClienteApi::ClienteApi(QObject* parent) : QObject(parent) {}

ClienteApi::~ClienteApi() = default;

// An empty body, malformed JSON and a top-level array all give an empty object. requisitar relies
// on this: ok looked up in an empty object is not equal to true, so an unreadable 200 is handled
// as a failure there.
QJsonObject ClienteApi::lerCorpo(const QByteArray& corpo)
{
    if (corpo.isEmpty())
        return {};
    QJsonParseError erro{};
    const QJsonDocument doc = QJsonDocument::fromJson(corpo, &erro);
    if (erro.error != QJsonParseError::NoError || !doc.isObject())
        return {};
    return doc.object();
}

// Trailing slashes go because montarPedido joins address and path with nothing between them:
// "host/mapas//" becomes "host/mapas". An empty result is kept, and requisitar and the file
// transfers treat it as an address not yet configured.
void ClienteApi::definirServidor(const QString& url)
{
    QString s = url.trimmed();
    while (s.endsWith(QLatin1Char('/')))
        s.chop(1);
    m_servidor = s;
}

// caminho must start with a slash, as definirServidor has removed the one at the end of the
// address. The token is not added here, so that requests made without a session can use this
// method too.
QNetworkRequest ClienteApi::montarPedido(const QString& caminho, int limiteMs) const
{
    QNetworkRequest pedido(QUrl(m_servidor + caminho, QUrl::TolerantMode));
    pedido.setTransferTimeout(limiteMs);
    return pedido;
}

// With an empty token no header is added, and the request goes out unauthenticated.
void ClienteApi::autorizar(QNetworkRequest& pedido, const QString& token) const
{
    if (!token.isEmpty())
        pedido.setRawHeader("Authorization", "Bearer " + token.toUtf8());
}

QString ClienteApi::textoSemConexao(QNetworkReply* resposta) const
{
    return QStringLiteral("Não foi possível falar com %1 (%2).").arg(m_servidor, resposta->errorString());
}

// Sends an answer that is already known through the event queue, so that the callback runs after
// the call that asked for it has returned, as it would with a real reply. The guard is tested at
// delivery, not now, and the queued call is dropped if this object is destroyed first.
void ClienteApi::responderDepois(const QObject* contexto, std::function<void()> resposta)
{
    if (!resposta)
        return;
    const Guarda guarda(contexto);
    QMetaObject::invokeMethod(
        this,
        [guarda, resposta = std::move(resposta)] {
            if (guarda.vivo())
                resposta();
        },
        Qt::QueuedConnection);
}

// Common path of the JSON calls. Each reply takes one way out: sucesso when the status is below
// 400 and ok is true, the session check on a 401, or the failure signals followed by erro. The
// signals go out even when contexto has died; only the callbacks depend on it.
void ClienteApi::requisitar(const QString& metodo, const QString& caminho, const QJsonObject& corpo,
                            AoObjeto sucesso, const QString& oQue, const QObject* contexto,
                            AoErro erro)
{
    // Without an address no request is made. falhou is emitted at once, inside the call, while
    // erro waits for the event queue.
    if (m_servidor.isEmpty()) {
        emit falhou(SEM_ENDERECO);
        if (erro)
            responderDepois(contexto, [erro = std::move(erro)] { erro(SEM_ENDERECO); });
        return;
    }
    const Guarda guarda(contexto);

    QNetworkRequest pedido = montarPedido(caminho, LIMITE_JSON_MS);
    pedido.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    autorizar(pedido, m_sessao.token);

    // Whatever is not GET is sent as POST, and corpo is ignored for GET.
    QNetworkReply* resposta = metodo == QLatin1String("GET")
        ? m_rede.get(pedido)
        : m_rede.post(pedido, QJsonDocument(corpo).toJson(QJsonDocument::Compact));

    // With this as the receiver, Qt drops the connection when the client is destroyed, so the
    // lambda cannot run on a dead object.
    connect(resposta, &QNetworkReply::finished, this,
            [this, resposta, caminho, sucesso = std::move(sucesso), oQue, guarda,
             erro = std::move(erro)]() {
                // The reply is still emitting finished, so deleting it directly would destroy it
                // under its own signal. It stays usable until control is back in the event loop.
                resposta->deleteLater();
                const int status = statusDe(resposta);
                const QJsonObject obj = lerCorpo(corpoDe(resposta));

                // Neither sucesso nor erro runs on a 401. When several requests fail together, the
                // first one empties the session and emits sessaoExpirou; the others find no token
                // and stay quiet, so the signal comes once per session.
                if (status == 401) {
                    if (!m_sessao.token.isEmpty()) {
                        m_sessao = Sessao();
                        emit sessaoExpirou();
                    }
                    return;
                }
                if (status == 0) {
                    const QString msg =
                        QStringLiteral("Não foi possível falar com %1 (%2). Verifique o endereço, a porta 8090 e a rede.")
                            .arg(m_servidor, resposta->errorString());
                    emit falhou(msg);
                    if (erro && guarda.vivo())
                        erro(msg);
                    return;
                }

                QString msg;
                if (status < 400) {
                    // The comparison includes the type: ok has to be the JSON boolean true, while
                    // 1 or "true" goes on to the failure text below.
                    if (obj.value(QStringLiteral("ok")) == QJsonValue(true)) {
                        if (guarda.vivo())
                            sucesso(obj);
                        return;
                    }
                    const QJsonValue mensagem = obj.value(QStringLiteral("mensagem"));
                    msg = mensagem.isString() ? mensagem.toString() : QStringLiteral("resposta sem ok");
                } else {
                    msg = mensagemDeErro(obj, status, caminho);
                }
                // Emitted for reads as well as writes, so a slot connected to gravou also hears of
                // failed GET requests.
                emit gravou(false, oQue, msg);
                emit falhou(QStringLiteral("%1: %2").arg(oQue, msg));
                if (erro && guarda.vivo())
                    erro(msg);
            });
}

// rota must start with a slash, since "/app" is put right before it; the same holds for the other
// methods that take a rota.
void ClienteApi::buscarApp(const QString& rota, AoObjeto sucesso, const QString& oQue,
                           const QObject* contexto, AoErro erro)
{
    requisitar(QStringLiteral("GET"), QStringLiteral("/app") + rota, QJsonObject(),
               std::move(sucesso), oQue, contexto, std::move(erro));
}

void ClienteApi::enviarApp(const QString& rota, const QJsonObject& corpo, AoObjeto sucesso,
                           const QString& oQue, const QObject* contexto, AoErro erro)
{
    requisitar(QStringLiteral("POST"), QStringLiteral("/app") + rota, corpo, std::move(sucesso),
               oQue, contexto, std::move(erro));
}

// Holds the whole body in memory and hands it over at the end. An empty QByteArray stands for
// failure; a 200 with an empty body arrives the same way but without falhou. A 401 is reported
// like any other status, and m_sessao is left as it is.
void ClienteApi::baixarApp(const QString& rota, AoBytes aoTerminar, const QString& oQue,
                           const QObject* contexto)
{
    if (m_servidor.isEmpty()) {
        emit falhou(SEM_ENDERECO);
        if (aoTerminar)
            responderDepois(contexto, [aoTerminar = std::move(aoTerminar)] { aoTerminar(QByteArray()); });
        return;
    }
    QNetworkRequest pedido = montarPedido(QStringLiteral("/app") + rota, LIMITE_ARQUIVO_MS);
    autorizar(pedido, m_sessao.token);
    QNetworkReply* resposta = m_rede.get(pedido);
    const Guarda guarda(contexto);
    connect(resposta, &QNetworkReply::finished, this,
            [this, resposta, aoTerminar = std::move(aoTerminar), oQue, guarda]() {
                resposta->deleteLater();
                const int status = statusDe(resposta);
                const QByteArray corpo = corpoDe(resposta);
                // With contexto gone the reply is dropped whole, signals included, unlike in
                // requisitar.
                if (!guarda.vivo())
                    return;
                if (status == 200) {
                    if (aoTerminar)
                        aoTerminar(corpo);
                    return;
                }
                if (status == 0) {
                    emit falhou(textoSemConexao(resposta));
                } else {
                    QString msg = lerTexto(lerCorpo(corpo).value(QStringLiteral("erro")));
                    if (msg.isEmpty())
                        msg = QStringLiteral("HTTP %1").arg(status);
                    emit falhou(QStringLiteral("Falha ao %1: %2").arg(oQue, msg));
                }
                if (aoTerminar)
                    aoTerminar(QByteArray());
            });
}

// Streams a download to disk through a chain of lambdas: readyRead calls drenar, which feeds
// blocks to receber, which checks the required start and passes accepted bytes to gravar. The
// finished handler drains the rest and picks one ResultadoBaixa. Recusado and NaoGravou reach the
// caller through aoTerminar alone, while Falhou is preceded by the falhou signal.
void ClienteApi::baixarAppParaArquivo(const QString& rota, const QString& caminho,
                                      const QByteArray& inicioExigido, AoBaixar aoTerminar,
                                      const QString& oQue, const QObject* contexto)
{
    using R = ResultadoBaixa;
    if (m_servidor.isEmpty()) {
        emit falhou(SEM_ENDERECO);
        if (aoTerminar)
            responderDepois(contexto, [aoTerminar = std::move(aoTerminar)] { aoTerminar(R::Falhou, 0); });
        return;
    }
    QNetworkRequest pedido = montarPedido(QStringLiteral("/app") + rota, LIMITE_ARQUIVO_MS);
    autorizar(pedido, m_sessao.token);
    QNetworkReply* resposta = m_rede.get(pedido);
    // When this much is waiting unread, Qt stops taking data from the socket until drenar reads
    // again, so a slow disk slows the transfer down instead of filling the memory.
    resposta->setReadBufferSize(BUFFER_BAIXA);

    // O que a baixa acumula entre um pedaço e outro.
    struct Baixa {
        std::unique_ptr<ArquivoDaBaixa> arquivo;
        QByteArray bloco;      // um só buffer para copiar da resposta ao arquivo
        QByteArray inicio;     // bytes guardados até o início exigido ser conferido
        QByteArray corpoErro;  // começo do corpo de uma resposta que não é 200
        // Counts the bytes of a 200 body, including those still held in inicio and not yet
        // written.
        qint64 bytes = 0;
        bool recusado = false;
        bool naoGravou = false;
    };
    // Shared by the readyRead and finished handlers and freed with the last of them, when the
    // reply is deleted. A file not committed by then is discarded by the QSaveFile destructor,
    // which covers the early returns taken when contexto has died.
    auto baixa = std::make_shared<Baixa>();
    const Guarda guarda(contexto);

    // Opens the file on the first accepted bytes, so a refused start or an HTTP error creates no
    // temporary. After a failed open arquivo is set all the same, which is why naoGravou has to be
    // tested before the file is used.
    auto gravar = [baixa, caminho](QByteArrayView pedaco) {
        if (!baixa->arquivo) {
            baixa->arquivo = std::make_unique<ArquivoDaBaixa>(caminho);
            if (!baixa->arquivo->abrir()) {
                baixa->naoGravou = true;
                return;
            }
        }
        if (!baixa->arquivo->escrever(pedaco))
            baixa->naoGravou = true;
    };

    auto receber = [resposta, baixa, inicioExigido, gravar](QByteArrayView pedaco) {
        // Once the download is refused or a write has failed, further blocks are neither counted
        // nor written.
        if (baixa->recusado || baixa->naoGravou)
            return;
        if (statusDe(resposta) != 200) {
            // With 65000 bytes already kept, 65536 - 65000 = 536 more fit, so a block of 1000 adds
            // 536 and the rest is dropped. Once the limit is reached cabe is 0 and the body is
            // still read, only not stored.
            const qint64 cabe = qMax<qint64>(0, MAX_CORPO_ERRO - baixa->corpoErro.size());
            baixa->corpoErro += pedaco.first(qMin<qint64>(cabe, pedaco.size()));
            return;
        }
        baixa->bytes += pedaco.size();
        // The file exists only after the start has been accepted, so later blocks go straight to
        // it.
        if (baixa->arquivo) {
            gravar(pedaco);
        } else {
            // Nada vai ao disco antes de o início exigido ser conferido.
            baixa->inicio += pedaco;
            // With a required start of 4 bytes and 2 in hand, the test is whether the 4 begin with
            // those 2; from 4 bytes on it is the other way round. A wrong first byte is therefore
            // refused without waiting for more, and an empty inicioExigido accepts the first
            // block.
            const bool curto = baixa->inicio.size() < inicioExigido.size();
            if (curto ? !inicioExigido.startsWith(baixa->inicio) : !baixa->inicio.startsWith(inicioExigido)) {
                // Não é o que se pediu: nem vale a pena trazer o resto.
                baixa->recusado = true;
                // abort closes the reply and makes it emit finished, whose handler looks at
                // recusado before it looks at the status or the error.
                resposta->abort();
                return;
            }
            if (curto)
                return;
            // Writes everything held so far, not just this block: earlier blocks too short for the
            // check are in inicio as well.
            gravar(baixa->inicio);
            baixa->inicio.clear();
        }
        // The rest cannot be stored, so it is not fetched. The status stays 200 after the abort,
        // and the finished handler uses it together with naoGravou.
        if (baixa->naoGravou)
            resposta->abort();
    };

    // Tira da resposta tudo o que já chegou, em blocos grandes do mesmo buffer:
    // nenhum QByteArray novo por pedaço e poucas escritas no disco.
    auto drenar = [resposta, baixa, receber]() {
        // isOpen turns false as soon as receber aborts the reply, which ends the loop before
        // another read.
        while (resposta->isOpen() && resposta->bytesAvailable() > 0) {
            if (baixa->bloco.isEmpty())
                baixa->bloco.resize(BLOCO_BAIXA);
            const qint64 n = resposta->read(baixa->bloco.data(), baixa->bloco.size());
            if (n <= 0)
                return;
            receber(QByteArrayView(baixa->bloco.constData(), n));
        }
    };

    connect(resposta, &QNetworkReply::readyRead, this, [resposta, guarda, drenar]() {
        // Nobody waits for the file any more, so the transfer is cut instead of running to its
        // end. The finished handler then returns without reporting anything.
        if (!guarda.vivo()) {
            resposta->abort();
            return;
        }
        drenar();
    });

    connect(resposta, &QNetworkReply::finished, this,
            [this, resposta, baixa, guarda, inicioExigido, gravar, drenar, aoTerminar = std::move(aoTerminar),
             oQue]() {
                resposta->deleteLater();
                if (!guarda.vivo())
                    return;
                // Bytes can still be unread when finished arrives; without this call the end of
                // the file would be missing.
                drenar();
                const int status = statusDe(resposta);
                // Discards the temporary before calling aoTerminar, so the caller already finds
                // the earlier file, if there was one, in its place. Only Gravado keeps what was
                // written.
                auto terminar = [&](R r) {
                    if (r != R::Gravado && baixa->arquivo)
                        baixa->arquivo->desistir();
                    if (aoTerminar)
                        aoTerminar(r, baixa->bytes);
                };
                // Has to come first: the abort that followed the refusal also set an error on the
                // reply, and the tests below would take it for a lost connection.
                if (baixa->recusado) {
                    terminar(R::Recusado);
                    return;
                }
                // A connection lost halfway keeps status 200 and only sets the error, so both are
                // needed before a partial file is kept from replacing the good one.
                if (status == 200 && resposta->error() == QNetworkReply::NoError) {
                    if (!baixa->arquivo) {
                        // Corpo inteiro menor que o início exigido: confere e grava agora.
                        if (!baixa->inicio.startsWith(inicioExigido)) {
                            terminar(R::Recusado);
                            return;
                        }
                        // Reached when inicioExigido and the body are both empty: writing zero
                        // bytes still creates the file, so that confirmar has something to commit.
                        gravar(baixa->inicio);
                    }
                    // The flag is tested first so that a file that failed to open or to write is
                    // not committed. The commit can fail as well, and it gives the same result.
                    if (baixa->naoGravou || !baixa->arquivo->confirmar()) {
                        terminar(R::NaoGravou);
                        return;
                    }
                    terminar(R::Gravado);
                    return;
                }
                // The write failure caused the abort, so the reply carries an error here. Without
                // this test a full disk would be announced as a connection problem.
                if (baixa->naoGravou && status == 200) {
                    terminar(R::NaoGravou);
                    return;
                }
                // A 200 gets this far only with a network error, such as a transfer cut halfway.
                if (status == 0 || status == 200) {
                    emit falhou(textoSemConexao(resposta));
                } else {
                    QString msg = lerTexto(lerCorpo(baixa->corpoErro).value(QStringLiteral("erro")));
                    if (msg.isEmpty())
                        msg = QStringLiteral("HTTP %1").arg(status);
                    emit falhou(QStringLiteral("Falha ao %1: %2").arg(oQue, msg));
                }
                terminar(R::Falhou);
            });
}

// Sends one file as a form field. On a 200 aoTerminar gets the object from the reply without a
// look at its ok field; on failure it gets an empty object, after falhou has been emitted.
void ClienteApi::enviarArquivoApp(const QString& rota, const QString& campo,
                                  const QString& caminhoArquivo, AoObjeto aoTerminar,
                                  const QString& oQue, const QObject* contexto)
{
    // Moves the callback out through a reference, so it can run only once per call; both places
    // that use it return right afterwards.
    auto terminarSemEnviar = [this, &aoTerminar, contexto](const QString& motivo) {
        emit falhou(motivo);
        if (aoTerminar)
            responderDepois(contexto, [aoTerminar = std::move(aoTerminar)] { aoTerminar(QJsonObject()); });
    };
    if (m_servidor.isEmpty()) {
        terminarSemEnviar(SEM_ENDERECO);
        return;
    }
    // On the heap because the upload goes on reading it after this method has returned.
    auto* arquivo = new QFile(caminhoArquivo);
    if (!arquivo->open(QIODevice::ReadOnly)) {
        delete arquivo;
        terminarSemEnviar(QStringLiteral("Não foi possível ler %1.").arg(caminhoArquivo));
        return;
    }

    // O arquivo segue do disco para a rede: nunca é lido inteiro na memória.
    auto* partes = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart parte;
    parte.setRawHeader("Content-Disposition",
                       QStringLiteral("form-data; name=\"%1\"; filename=\"%2\"")
                           .arg(campo, QFileInfo(caminhoArquivo).fileName())
                           .toUtf8());
    parte.setRawHeader("Content-Type", "application/octet-stream");
    parte.setBodyDevice(arquivo);
    // setBodyDevice only borrows the file, and post only borrows the multipart. Ownership is
    // therefore chained by hand, the file to partes and partes to the reply, so that both live as
    // long as the upload and go away with the reply's deleteLater.
    arquivo->setParent(partes);
    partes->append(parte);

    QNetworkRequest pedido = montarPedido(QStringLiteral("/app") + rota, LIMITE_ARQUIVO_MS);
    autorizar(pedido, m_sessao.token);
    QNetworkReply* resposta = m_rede.post(pedido, partes);
    partes->setParent(resposta);

    const Guarda guarda(contexto);
    connect(resposta, &QNetworkReply::finished, this,
            [this, resposta, aoTerminar = std::move(aoTerminar), oQue, guarda]() {
                resposta->deleteLater();
                if (!guarda.vivo())
                    return;
                const int status = statusDe(resposta);
                const QJsonObject obj = lerCorpo(corpoDe(resposta));
                if (status == 200) {
                    if (aoTerminar)
                        aoTerminar(obj);
                    return;
                }
                if (status == 0) {
                    emit falhou(textoSemConexao(resposta));
                } else {
                    QString msg;
                    // Here the entries of erros come first, joined by spaces; erro is read only
                    // when they give no text, and the bare status is the last resort.
                    for (const QJsonValue& e : obj.value(QStringLiteral("erros")).toArray()) {
                        if (!msg.isEmpty())
                            msg += QLatin1Char(' ');
                        msg += lerTexto(e);
                    }
                    if (msg.isEmpty())
                        msg = lerTexto(obj.value(QStringLiteral("erro")));
                    if (msg.isEmpty())
                        msg = QStringLiteral("HTTP %1").arg(status);
                    emit falhou(QStringLiteral("Falha ao %1: %2").arg(oQue, msg));
                }
                if (aoTerminar)
                    aoTerminar(QJsonObject());
            });
}

// Goes out without the token and emits no signal: success and failure reach the caller through the
// callbacks alone, so a failed version query raises no falhou.
void ClienteApi::buscarVersoes(AoObjeto sucesso, const QObject* contexto, AoErro erro)
{
    if (m_servidor.isEmpty()) {
        if (erro)
            responderDepois(contexto, [erro = std::move(erro)] { erro(SEM_ENDERECO); });
        return;
    }
    QNetworkReply* resposta = m_rede.get(montarPedido(QStringLiteral("/versao.php"), LIMITE_JSON_MS));
    const Guarda guarda(contexto);
    connect(resposta, &QNetworkReply::finished, this,
            [this, resposta, sucesso = std::move(sucesso), guarda, erro = std::move(erro)]() {
                resposta->deleteLater();
                if (!guarda.vivo())
                    return;
                const int status = statusDe(resposta);
                const QJsonObject obj = lerCorpo(corpoDe(resposta));
                if (status == 200 && obj.value(QStringLiteral("ok")) == QJsonValue(true)) {
                    if (sucesso)
                        sucesso(obj);
                    return;
                }
                if (!erro)
                    return;
                // 400 and 404 are both taken as a server without the script. Any other status,
                // including a 200 whose ok is not true, is shown with its number.
                if (status == 0)
                    erro(textoSemConexao(resposta));
                else if (status == 400 || status == 404)
                    erro(QStringLiteral("Este servidor não informa versões (não tem /versao.php)."));
                else
                    erro(QStringLiteral("O servidor respondeu HTTP %1 em /versao.php.").arg(status));
            });
}

// The result comes only through the entrou signal. m_sessao changes only after a usable token has
// arrived, so a failed attempt leaves an earlier session in force.
void ClienteApi::entrar(const QString& usuario, const QString& senha)
{
    QNetworkRequest pedido = montarPedido(QStringLiteral("/autenticacao.php"), LIMITE_JSON_MS);
    pedido.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    const QJsonObject corpo{{QStringLiteral("usuario"), usuario},
                            {QStringLiteral("senha"), senha},
                            {QStringLiteral("cliente"), QStringLiteral("cliente-cpp")}};
    QNetworkReply* resposta = m_rede.post(pedido, QJsonDocument(corpo).toJson(QJsonDocument::Compact));
    connect(resposta, &QNetworkReply::finished, this, [this, resposta]() {
        resposta->deleteLater();
        const int status = statusDe(resposta);
        const QJsonObject obj = lerCorpo(corpoDe(resposta));
        if (status == 0) {
            emit entrou(false, textoSemConexao(resposta));
            return;
        }
        if (status == 200 && obj.value(QStringLiteral("ok")) == QJsonValue(true)) {
            const QString token = lerTexto(obj.value(QStringLiteral("token")));
            // Sem token utilizável não há sessão: seguir assim faria cada 401
            // posterior passar em silêncio.
            if (tokenUtil(token)) {
                // The session is stored before the signal, so a slot of entrou can already send
                // authorised requests.
                lerSessao(obj, token);
                emit entrou(true, QString());
                return;
            }
            QString msg = lerTexto(obj.value(QStringLiteral("mensagem")));
            if (msg.isEmpty())
                msg = QStringLiteral("O servidor aceitou a entrada mas não devolveu o token da sessão.");
            emit entrou(false, msg);
            return;
        }
        QString msg = lerTexto(obj.value(QStringLiteral("mensagem")));
        if (msg.isEmpty()) {
            msg = status == 429 ? QStringLiteral("Muitas tentativas desta origem. Aguarde e tente de novo.")
                                : QStringLiteral("Usuário ou senha inválidos.");
        }
        emit entrou(false, msg);
    });
}

// Asks the server whether a token kept from before still holds. The token comes from the argument
// because m_sessao takes it only after the server has accepted it. The second flag of retomou is
// true only for a 401, where the token itself was rejected; no connection or another status leaves
// it false.
void ClienteApi::retomar(const QString& token)
{
    QNetworkRequest pedido = montarPedido(QStringLiteral("/sessao.php"), LIMITE_JSON_MS);
    pedido.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    QNetworkReply* resposta = m_rede.get(pedido);
    connect(resposta, &QNetworkReply::finished, this, [this, resposta, token]() {
        resposta->deleteLater();
        const int status = statusDe(resposta);
        const QJsonObject obj = lerCorpo(corpoDe(resposta));
        if (status == 0) {
            emit retomou(false, false, textoSemConexao(resposta));
        } else if (status == 401) {
            emit retomou(false, true,
                         QStringLiteral("A sessão guardada expirou ou foi encerrada. Entre com a senha."));
        } else if (status == 200 && obj.value(QStringLiteral("ok")) == QJsonValue(true)) {
            lerSessao(obj, token);
            emit retomou(true, false, QString());
        } else {
            emit retomou(false, false,
                         QStringLiteral("O servidor respondeu HTTP %1 ao retomar a sessão.").arg(status));
        }
    });
}

// Without a token there is nothing to end, and aoTerminar runs inside the call. Otherwise it runs
// when the reply finishes, whether the server answered, refused or let the 4 s limit pass.
void ClienteApi::sair(std::function<void()> aoTerminar)
{
    if (m_sessao.token.isEmpty()) {
        if (aoTerminar)
            aoTerminar();
        return;
    }
    QNetworkRequest pedido = montarPedido(QStringLiteral("/app/logout.php"), LIMITE_SAIDA_MS);
    pedido.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    autorizar(pedido, m_sessao.token);
    QNetworkReply* resposta = m_rede.post(pedido, QByteArrayLiteral("{}"));
    // A sessão local acaba já; a resposta do servidor não muda nada.
    m_sessao = Sessao();
    connect(resposta, &QNetworkReply::finished, this, [resposta, aoTerminar = std::move(aoTerminar)]() {
        resposta->deleteLater();
        if (aoTerminar)
            aoTerminar();
    });
}

// Fills a separate Sessao and moves it into m_sessao at the end, so nothing from the previous
// user, such as a permission missing from the new reply, is carried over.
void ClienteApi::lerSessao(const QJsonObject& resposta, const QString& token)
{
    Sessao s;
    s.token = token;
    s.expira_em = lerTexto(resposta.value(QStringLiteral("expira_em")));
    const QJsonObject usuario = resposta.value(QStringLiteral("usuario")).toObject();
    s.codigo = lerInteiro(usuario.value(QStringLiteral("codigo")), 0);
    s.nome = lerTexto(usuario.value(QStringLiteral("nome")));
    s.usuario = lerTexto(usuario.value(QStringLiteral("usuario")));
    s.permissao = lerTexto(usuario.value(QStringLiteral("permissao")));
    const QJsonObject permissoes = usuario.value(QStringLiteral("permissoes")).toObject();
    for (auto it = permissoes.constBegin(); it != permissoes.constEnd(); ++it) {
        // A value that is not an array gives an empty list of actions, but its key is still
        // recorded.
        QStringList acoes;
        for (const QJsonValue& a : it.value().toArray())
            acoes << lerTexto(a);
        s.permissoes.insert(it.key(), acoes);
    }
    m_sessao = std::move(s);
}

// Operações nomeadas: cada uma fixa método, caminho, corpo e texto, e
// transforma o sucesso em sinal, aviso de gravação e retorno do chamador.

void ClienteApi::buscarMapa()
{
    requisitar(QStringLiteral("GET"), QStringLiteral("/mapa.php"), {}, [this](const QJsonObject& r) {
        Mapa mapa;
        // The reader gets m_catalogos and m_prefsMapa along with the map, and the signal comes
        // after it, so slots of mapaRecebido run when the whole reply has been read.
        lerRespostaMapa(r, mapa, m_catalogos, m_prefsMapa);
        emit mapaRecebido(mapa);
    }, QStringLiteral("carregar o mapa"), nullptr, {});
}

void ClienteApi::buscarEstado()
{
    // Requests are numbered as they leave. If number 5 is answered before number 4,
    // m_estadoAplicado is 5 and the late 4 is dropped. A request that fails holds nothing up,
    // since only numbers below the last one applied are refused.
    const quint64 numero = ++m_estadoPedido;
    requisitar(QStringLiteral("GET"), QStringLiteral("/estado.php"), {}, [this, numero](const QJsonObject& r) {
        // A consulta não espera a anterior: uma resposta lenta que chega
        // depois de uma mais nova pintaria um estado que já passou.
        if (numero < m_estadoAplicado)
            return;
        m_estadoAplicado = numero;
        QHash<QString, Estado> porNo;
        QHash<int, Enlace> porEnlace;
        lerRespostaEstado(r, porNo, porEnlace);
        emit estadoRecebido(porNo, porEnlace);
    }, QStringLiteral("atualizar o estado"), nullptr, {});
}

void ClienteApi::buscarInventario(bool credenciais, const RetornoApi& retorno)
{
    // O contexto aqui guarda só o retorno de erro: o inventário chega sempre pelo sinal.
    const Guarda guarda(retorno.contexto);
    AoErro erro;
    // erro is left empty when the caller gave none; a wrapper around an empty function would look
    // callable to requisitar and throw when called.
    if (retorno.erro) {
        erro = [guarda, f = retorno.erro](const QString& m) {
            if (guarda.vivo())
                f(m);
        };
    }
    requisitar(QStringLiteral("GET"),
               credenciais ? QStringLiteral("/dispositivos.php?credenciais=1") : QStringLiteral("/dispositivos.php"),
               {}, [this](const QJsonObject& r) { emit inventarioRecebido(lerInventario(r)); },
               QStringLiteral("carregar o inventário"), nullptr, std::move(erro));
}

// Here contexto guards both callbacks, and the list goes to aoReceber alone: inventarioRecebido is
// not emitted.
void ClienteApi::buscarInventarioComCredenciais(
    std::function<void(const QList<DispositivoCadastro>&)> aoReceber, const QObject* contexto, AoErro erro)
{
    requisitar(QStringLiteral("GET"), QStringLiteral("/dispositivos.php?credenciais=1"), {},
               [aoReceber = std::move(aoReceber)](const QJsonObject& r) {
                   if (aoReceber)
                       aoReceber(lerInventario(r));
               },
               QStringLiteral("carregar o inventário"), contexto, std::move(erro));
}

// Common path of most writes. On success efeito runs first, then gravou is emitted, then the
// caller's callback runs. All three sit inside the success function given to requisitar, so none
// of them happens if retorno.contexto has died, even though the server has stored the change.
void ClienteApi::gravar(const QString& caminho, const QJsonObject& corpo, const QString& oQue,
                        const QString& textoSucesso, const RetornoApi& retorno,
                        std::function<void(const QJsonObject&)> efeito)
{
    requisitar(QStringLiteral("POST"), caminho, corpo,
               [this, textoSucesso, sucesso = retorno.sucesso, efeito = std::move(efeito)](const QJsonObject& r) {
                   if (efeito)
                       efeito(r);
                   emit gravou(true, textoSucesso, QString());
                   if (sucesso)
                       sucesso();
               },
               oQue, retorno.contexto, retorno.erro);
}

// The empty RetornoApi means that no callback is involved: the outcome shows only in the signals
// gravou and falhou.
void ClienteApi::salvarPosicao(int codigo, bool objeto, int x, int y)
{
    gravar(QStringLiteral("/posicao_salvar.php"),
           QJsonObject{{QStringLiteral("tipo"), objeto ? QStringLiteral("OBJETO") : QStringLiteral("DISPOSITIVO")},
                       {QStringLiteral("codigo"), codigo},
                       {QStringLiteral("x"), x},
                       {QStringLiteral("y"), y}},
           QStringLiteral("mover o nó"), QStringLiteral("mover"), {});
}

void ClienteApi::salvarPosicaoRede(int codigo, int x, int y)
{
    gravar(QStringLiteral("/posicao_salvar.php"),
           QJsonObject{{QStringLiteral("tipo"), QStringLiteral("REDE")},
                       {QStringLiteral("codigo"), codigo},
                       {QStringLiteral("x"), x},
                       {QStringLiteral("y"), y}},
           QStringLiteral("mover a rede"), QStringLiteral("mover a rede"), {});
}

void ClienteApi::salvarDispositivo(const QJsonObject& dados, const RetornoApi& retorno)
{
    gravar(QStringLiteral("/dispositivo_salvar.php"), dados, QStringLiteral("salvar o dispositivo"),
           QStringLiteral("dispositivo"), retorno);
}

void ClienteApi::salvarObjeto(const QJsonObject& dados, const RetornoApi& retorno)
{
    gravar(QStringLiteral("/objeto_salvar.php"), dados, QStringLiteral("salvar o objeto"),
           QStringLiteral("objeto"), retorno);
}

void ClienteApi::salvarEnlace(const QJsonObject& dados, const RetornoApi& retorno)
{
    gravar(QStringLiteral("/enlace_salvar.php"), dados, QStringLiteral("salvar o enlace"),
           QStringLiteral("enlace"), retorno);
}

void ClienteApi::salvarAparenciaDispositivo(const QJsonObject& dados, const RetornoApi& retorno)
{
    gravar(QStringLiteral("/dispositivo_aparencia_salvar.php"), dados, QStringLiteral("salvar a aparência"),
           QStringLiteral("salvar a aparência"), retorno);
}

void ClienteApi::salvarAparenciaEnlace(const QJsonObject& dados, const RetornoApi& retorno)
{
    gravar(QStringLiteral("/enlace_aparencia_salvar.php"), dados, QStringLiteral("salvar o enlace"),
           QStringLiteral("salvar o enlace"), retorno);
}

void ClienteApi::religarEnlace(int codigo, const QString& qual, bool novoObjeto, int novo,
                               const RetornoApi& retorno)
{
    gravar(QStringLiteral("/enlace_religar.php"),
           QJsonObject{{QStringLiteral("codigo"), codigo},
                       {QStringLiteral("qual"), qual},
                       {QStringLiteral("novo_tipo"), novoObjeto ? QStringLiteral("OBJETO") : QStringLiteral("DISPOSITIVO")},
                       {QStringLiteral("novo"), novo}},
           QStringLiteral("religar o enlace"), QStringLiteral("religar o enlace"), retorno,
           [this, codigo](const QJsonObject& r) {
               // Runs as efeito, so enlaceReligado goes out before gravou and before the caller's
               // callback.
               const QJsonObject enlace = lerObjeto(r.value(QStringLiteral("enlace")));
               emit enlaceReligado(codigo, lerInteiro(enlace.value(QStringLiteral("amostras_preservadas")), 0));
           });
}

void ClienteApi::excluirEnlace(int codigo, const RetornoApi& retorno)
{
    gravar(QStringLiteral("/enlace_excluir.php"), QJsonObject{{QStringLiteral("codigo"), codigo}},
           QStringLiteral("excluir o enlace"), QStringLiteral("excluir o enlace"), retorno,
           [this, codigo](const QJsonObject& r) {
               emit enlaceExcluido(codigo, lerInteiro(r.value(QStringLiteral("amostras_apagadas")), 0));
           });
}

// m_prefsMapa is updated from the reply before either signal, so prefsMapaSalvas carries what came
// of the server's answer and not simply the prefs that were sent.
void ClienteApi::salvarPrefsMapa(const QJsonObject& prefs, const QObject* contexto, AoErro erro)
{
    requisitar(QStringLiteral("POST"), QStringLiteral("/prefs_mapa_salvar.php"), prefs,
               [this](const QJsonObject& r) {
                   lerPrefsSalvas(r, m_prefsMapa);
                   emit prefsMapaSalvas(m_prefsMapa);
                   emit gravou(true, QStringLiteral("salvar a aparência do mapa"), QString());
               },
               QStringLiteral("salvar a aparência do mapa"), contexto, std::move(erro));
}

// No erro is passed, so a failure shows only through the signals of requisitar.
void ClienteApi::buscarSobre(AoObjeto sucesso, const QObject* contexto)
{
    requisitar(QStringLiteral("GET"), QStringLiteral("/sobre.php"), {}, std::move(sucesso),
               QStringLiteral("consultando quem desenvolveu o sistema"), contexto, {});
}

void ClienteApi::pedirEnergiaServidor(const QString& acao, const QString& confirmacao,
                                      std::function<void(const QString&)> sucesso,
                                      const QObject* contexto, AoErro erro)
{
    requisitar(QStringLiteral("POST"), QStringLiteral("/servidor_energia.php"),
               QJsonObject{{QStringLiteral("acao"), acao}, {QStringLiteral("confirmacao"), confirmacao}},
               [sucesso = std::move(sucesso)](const QJsonObject& r) {
                   if (sucesso)
                       sucesso(lerTexto(r.value(QStringLiteral("mensagem"))));
               },
               QStringLiteral("pedir o reinício ou o desligamento do servidor"), contexto, std::move(erro));
}

// contexto also decides whether painelRecebido is emitted, because the signal is sent from the
// success function, which is skipped once contexto has died. buscarAlertas and buscarSeries work
// the same way.
void ClienteApi::buscarPainel(const QObject* contexto, AoErro erro)
{
    buscarApp(QStringLiteral("/dashboard.php"),
              [this](const QJsonObject& r) { emit painelRecebido(lerPainel(r)); },
              QStringLiteral("carregar o painel"), contexto, std::move(erro));
}

void ClienteApi::buscarAlertas(const QObject* contexto, AoErro erro)
{
    buscarApp(QStringLiteral("/alertas.php"),
              [this](const QJsonObject& r) { emit alertasRecebidos(lerAlertas(r)); },
              QStringLiteral("carregar os alertas"), contexto, std::move(erro));
}

void ClienteApi::buscarSeries(int dispositivo, int horas, const QObject* contexto, AoErro erro)
{
    buscarApp(QStringLiteral("/metricas_series.php?dispositivo=%1&horas=%2").arg(dispositivo).arg(horas),
              [this, dispositivo, horas](const QJsonObject& r) {
                  // The device and the hours that were asked for travel with the request, so
                  // replies that come back in another order are still matched to the right
                  // question.
                  emit seriesRecebidas(lerSeries(r, dispositivo, horas));
              },
              QStringLiteral("carregar os gráficos"), contexto, std::move(erro));
}

// aoTerminar is copied into both functions and at most one of them runs: success gives an empty
// error text, failure gives false, no value and the message. On a 401, or when dono has died,
// neither is called.
void ClienteApi::buscarCredencial(const QString& contexto, int codigo, AoCredencial aoTerminar,
                                  const QObject* dono)
{
    // %1 primeiro, depois %2: o contexto entra como veio, sem codificar.
    QString rota = QStringLiteral("/credencial_ver.php?contexto=%1&codigo=%2");
    rota.replace(rota.indexOf(QLatin1String("%1")), 2, contexto);
    // Searching from the end finds the template's own marker even if contexto contains "%2": for
    // "a%2Fb" the first match would lie inside it, the last one is after "codigo=".
    rota.replace(rota.lastIndexOf(QLatin1String("%2")), 2, QString::number(codigo));
    buscarApp(rota,
              [aoTerminar](const QJsonObject& r) {
                  aoTerminar(lerFlag(r.value(QStringLiteral("configurado")), false),
                             lerTexto(r.value(QStringLiteral("valor"))), QString());
              },
              QStringLiteral("ver a credencial"), dono,
              [aoTerminar](const QString& m) { aoTerminar(false, QString(), m); });
}

}
