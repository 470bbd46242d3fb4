// Rotas de demonstração da comunicação: e-mails recebidos com o rascunho da
// IA à espera de decisão, saídas recentes, contas de e-mail, canais e
// contatos do WhatsApp, e o pareamento por QR (uma imagem PNG de verdade; o
// canal fica conectado depois de algumas consultas). Tudo em memória.
#include <QDateTime>
#include <QList>
#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QUrlQuery>
#include <functional>
#include <memory>

#include "servidor/rotasdemo.h"
#include "servidor/respostasdemo.h"
#include "servidor/servidordemo.h"

namespace zarn::teste {

namespace {

// Serves the HTTP routes of a demo server's communication area from one in-memory state object:
// received e-mails with AI drafts, outgoing mail, mail accounts, and WhatsApp channels, contacts
// and pairing. The registration function at the end creates that state, seeds it and hands it to
// two registrars, whose handlers share it, so a change made by a POST shows up in the next GET.
// Handlers look records up by numeric code, answer with an error before touching anything, and
// otherwise write the changed record back. Passwords and tokens are stripped from the lists and
// come out only through the credential readers. The pairing image is built here byte by byte as a
// PNG.
const QString GET = QStringLiteral("GET");
const QString POST = QStringLiteral("POST");
// Quantas consultas ao pareamento até o "celular" ler o código.
constexpr int CONSULTAS_ATE_PAREAR = 3;
// The drawn code has 29 modules a side at 8 pixels each, so the image is 232 by 232 pixels. qrPng
// places the corner squares relative to this size.
constexpr int MODULOS_QR = 29;
constexpr int PIXELS_POR_MODULO = 8;

// Decodes the literal as UTF-8 so that accented text such as "Vitória" survives; reading it as
// Latin-1 would turn each accented letter into two characters.
QString L(const char* s)
{
    return QString::fromUtf8(s);
}

// The offset is in seconds and negative values go back in time: agora(-3600) is one hour ago. The
// text is cut to minutes, so two calls within the same minute give equal strings.
QString agora(qint64 deslocamentoS = 0)
{
    return QDateTime::currentDateTime().addSecs(deslocamentoS).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// A missing or non-numeric parameter becomes 0. No record here carries code 0, so the lookup that
// follows finds nothing and the route takes its not-found branch.
int codigoDaConsulta(const RequisicaoGravada& r)
{
    return QUrlQuery(r.consulta).queryItemValue(QStringLiteral("codigo")).toInt();
}

// CRC-32 dos blocos PNG (o do zlib, polinômio 0xEDB88320).
quint32 crc32(const QByteArray& dados)
{
    // The register starts with all bits set and is inverted at the end, as the PNG checksum
    // requires. Empty input therefore yields 0.
    quint32 crc = 0xFFFFFFFFU;
    for (const char c : dados) {
        // The cast to quint8 matters where char is signed: a byte such as 0xFF would otherwise be
        // sign-extended and disturb the upper 24 bits of the register.
        crc ^= quint8(c);
        // Each pass shifts one bit out. The expression 0U - (crc & 1U) is all ones when that bit
        // was 1 and zero otherwise, so the polynomial is applied without a branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320U & (0U - (crc & 1U)));
    }
    return ~crc;
}

// Writes the most significant byte first, the order PNG uses for its integers, whatever the
// machine's own order. The value 232 becomes the bytes 00 00 00 E8.
void anexar32(QByteArray& b, quint32 v)
{
    b.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
}

// Writes one chunk as length, type, data and checksum. The type must be a four-letter chunk name,
// since nothing here checks it.
void blocoPng(QByteArray& png, const char* tipo, const QByteArray& dados)
{
    // The length counts the data alone, without the four type bytes, while the checksum below
    // covers type and data together. Mixing the two up makes decoders reject the image.
    anexar32(png, quint32(dados.size()));
    const QByteArray corpo = QByteArray(tipo) + dados;
    png.append(corpo);
    anexar32(png, crc32(corpo));
}

// Um código com cara de QR, num PNG cinza de 8 bits escrito à mão (o demo
// não leva o módulo gráfico): os três quadros de posição e módulos sorteados
// (a semente é o canal, então o mesmo canal dá a mesma imagem).
QString qrPng(int semente)
{
    const int lado = MODULOS_QR * PIXELS_POR_MODULO;
    // The unsigned arithmetic wraps instead of overflowing, and neighbouring channels get distant
    // seeds: channel 1 gives 7936 and channel 2 gives 15855.
    QRandomGenerator g(quint32(semente) * 7919U + 17U);
    // Indexed as column first, then row; true means a black module.
    QList<QList<bool>> preto(MODULOS_QR, QList<bool>(MODULOS_QR, false));
    // Draws a 7 by 7 position square with its corner at (x0, y0): a black outer ring, a light ring
    // inside it and a black 3 by 3 centre at offsets 2 to 4.
    auto quadro = [&](int x0, int y0) {
        for (int i = 0; i < 7; ++i) {
            for (int j = 0; j < 7; ++j)
                preto[x0 + i][y0 + j] = i == 0 || i == 6 || j == 0 || j == 6 || (i >= 2 && i <= 4 && j >= 2 && j <= 4);
        }
    };
    for (int x = 0; x < MODULOS_QR; ++x) {
        for (int y = 0; y < MODULOS_QR; ++y) {
            // The reserved corners are 8 modules wide, one more than the squares, which leaves a
            // light strip between each square and the random modules. The bottom-right corner has
            // no square and is filled at random.
            const bool nosQuadros = (x < 8 && y < 8) || (x >= MODULOS_QR - 8 && y < 8) || (x < 8 && y >= MODULOS_QR - 8);
            // The generator is not advanced for reserved modules because the && stops early.
            // Changing the condition above therefore changes the whole picture for a given
            // channel, not just the corners.
            preto[x][y] = !nosQuadros && g.bounded(2) == 1;
        }
    }
    quadro(0, 0);
    // The far squares start at module 22, which is 29 - 7, so that their last ring lands on module
    // 28, the last valid index.
    quadro(MODULOS_QR - 7, 0);
    quadro(0, MODULOS_QR - 7);

    QByteArray cru;
    // Each row takes 232 pixel bytes plus one filter byte, so the raw image has 233 * 232 = 54056
    // bytes.
    cru.reserve((lado + 1) * lado);
    // PNG stores pixels row by row, so y is the outer loop even though the module grid is indexed
    // by column first. Integer division maps pixels to modules: x = 20 falls in module 2.
    for (int y = 0; y < lado; ++y) {
        // Each row must begin with its filter byte; without it the decoder would take the first
        // pixel as a filter type and every later row would be shifted.
        cru.append(char(0)); // filtro "nenhum"
        for (int x = 0; x < lado; ++x)
            cru.append(preto[x / PIXELS_POR_MODULO][y / PIXELS_POR_MODULO] ? char(0) : char(0xFF));
    }
    QByteArray cabecalho;
    anexar32(cabecalho, quint32(lado));
    anexar32(cabecalho, quint32(lado));
    // These five bytes complete the 13-byte header: 8 bits per sample, colour type 0 (greyscale),
    // then the standard compression and filter methods and no interlacing. With greyscale, the
    // pixel value 0 is black and 0xFF is white.
    cabecalho.append(char(8)).append(char(0)).append(char(0)).append(char(0)).append(char(0));
    // The explicit size takes exactly the eight signature bytes and leaves out the terminating
    // zero of the literal.
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    blocoPng(png, "IHDR", cabecalho);
    // qCompress põe 4 bytes de tamanho antes do fluxo zlib, que é o que o PNG quer.
    blocoPng(png, "IDAT", qCompress(cru).mid(4));
    // The closing chunk has no data, so its length is 0 and its checksum covers just the type.
    blocoPng(png, "IEND", {});
    // Returned as a data URI, so the client gets the picture inside the JSON answer and needs no
    // second request.
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

// O que as rotas desta área usam do demo (só a função registrada é amiga dele).
using LeitorCredencial = std::function<RespostaRoteirizada(const RequisicaoGravada&, int)>;
// Carries the two registration calls as plain functions, so the registrars below can add routes
// and credential readers without needing access to the server class themselves.
struct Registro {
    std::function<void(const QString&, const QString&, ServidorTeste::Manipulador)> rotaManipulador;
    std::function<void(const QString&, LeitorCredencial)> definirCredencial;
};

// The state shared by all the handlers below. Records are JSON objects found by their "codigo"
// field, except the outgoing messages, which have no code and are only listed or added to.
struct EstadoComunicacao {
    QJsonArray emails;  // com "mensagem" e "rascunho_ia"
    QJsonArray saidas;
    QJsonArray contas;  // com "email_senha", que nunca sai na lista
    QJsonArray canais;  // com "token", que nunca sai na lista
    QJsonArray contatos;
    // Counts pairing queries by channel code. It advances only while the channel is not connected.
    QHash<int, int> consultasPareamento;
    // Last code given out, shared by accounts, channels and contacts. The first record created in
    // any of the three gets 101, well above the seeded codes, and the next one gets 102 even if it
    // is of another kind.
    int ultimoCodigo = 100;
};

// Works on a copy taken by value, so the stored record keeps the field. Removing a key that is
// absent changes nothing.
QJsonObject semChave(QJsonObject o, const char* chave)
{
    o.remove(QString::fromLatin1(chave));
    return o;
}

// Returns the position of the first record with this code, or -1. Positions shift when a record is
// removed, so handlers look the index up again on each request and never keep it.
int indiceDe(const QJsonArray& lista, int codigo)
{
    for (int i = 0; i < lista.size(); ++i) {
        if (lista.at(i).toObject().value(QStringLiteral("codigo")).toInt() == codigo)
            return i;
    }
    return -1;
}

// Replaces the five lists but leaves the pairing counters and the last code alone, so it is meant
// for a fresh state. Times are computed once here and do not move while the server runs.
void semear(EstadoComunicacao& e)
{
    // The age is given in positive seconds and negated for agora, so 7200 means two hours ago. The
    // draft flag is derived from the draft text, which keeps the two in agreement.
    auto email = [](int codigo, const QString& de, const QString& assunto, const QString& status, qint64 idade,
                    const QString& mensagem, const QString& rascunho) {
        return QJsonObject{{"codigo", codigo},         {"criado_em", agora(-idade)},
                           {"remetente", de},          {"destinatario", L("noc@velmora.com.br")},
                           {"assunto", assunto},       {"status", status},
                           {"tem_rascunho", !rascunho.isEmpty()}, {"tratado", false},
                           {"mensagem", mensagem},     {"rascunho_ia", rascunho}};
    };
    e.emails = QJsonArray{
        email(1, L("Carla Mendes <carla@cliente-sul.com.br>"), L("Link de Vitória lento desde ontem"),
              L("PROCESSADO_IA"), 3600,
              L("Boa tarde,\n\nDesde ontem à tarde o link de Vitória está lento, principalmente no horário comercial."
                "\nConseguem verificar?\n\nCarla"),
              L("Olá, Carla.\n\nVerificamos o enlace de Vitória: o tráfego chegou a 92% da banda entre 14h e 17h, "
                "o que explica a lentidão. Abrimos um pedido de ampliação com a operadora e avisaremos assim que "
                "for concluído.\n\nAtenciosamente,\nNOC Velmora")),
        email(2, L("financeiro@fornecedor.com"), QString(), L("PROCESSADO_IA"), 7200,
              L("Segue em anexo a fatura de dezembro."), QString()),
        email(3, L("Rafael <rafael@escola-norte.edu.br>"), L("Câmera do bloco B offline"), L("PROCESSANDO"), 300,
              L("A câmera do bloco B não aparece mais no sistema desde hoje cedo."), QString()),
        email(4, L("suporte@parceiro.net"), L("Janela de manutenção"), L("PENDENTE"), 60,
              L("Haverá manutenção na fibra entre 0h e 4h de sábado."), QString()),
        email(5, L("alertas@monitor.local"), L("Teste"), L("ERRO"), 86400, L("Mensagem de teste."), QString()),
        email(6, L("antigo@cliente.com"), L("Já respondido"), L("RESPONDIDO"), 172800, L("Obrigado!"),
              L("De nada.")),
    };
    e.saidas = QJsonArray{
        QJsonObject{{"criado_em", agora(-5400)}, {"destinatario", L("joao@cliente-sul.com.br")},
                    {"assunto", L("Re: Queda no ramal")}, {"status", L("ENVIADO")}},
        QJsonObject{{"criado_em", agora(-600)}, {"destinatario", L("marta@escola-norte.edu.br")},
                    {"assunto", L("Re: Acesso ao painel")}, {"status", L("PENDENTE")}},
        QJsonObject{{"criado_em", agora(-90000)}, {"destinatario", L("contato@dominio-inexistente")},
                    {"assunto", QString()}, {"status", L("ERRO")}},
    };
    // Account 1 has a password and account 2 has none, so the credential reader can be seen
    // answering both "configured" and "not configured".
    e.contas = QJsonArray{
        QJsonObject{{"codigo", 1}, {"descricao", L("NOC principal")}, {"smtp_servidor", L("smtp.velmora.com.br")},
                    {"smtp_porta", 587}, {"imap_servidor", L("imap.velmora.com.br")}, {"imap_porta", 993},
                    {"email_usuario", L("noc@velmora.com.br")}, {"ssl_tls", true}, {"ativo", true},
                    {"email_senha", L("senha-do-noc")}},
        QJsonObject{{"codigo", 2}, {"descricao", L("Alertas (antiga)")}, {"smtp_servidor", L("mail.antigo.net")},
                    {"smtp_porta", 25}, {"imap_servidor", L("mail.antigo.net")}, {"imap_porta", 143},
                    {"email_usuario", L("alertas@antigo.net")}, {"ssl_tls", false}, {"ativo", false},
                    {"email_senha", QString()}},
    };
    // Channel 1 starts connected and answers pairing at once with its number. Channel 2 starts
    // disconnected without a number, so it goes through the QR steps and receives a number at the
    // end.
    e.canais = QJsonArray{
        QJsonObject{{"codigo", 1}, {"descricao", L("Gateway do NOC")}, {"endpoint", L("http://127.0.0.1:3000")},
                    {"numero", L("5527999990000")}, {"estado", L("CONECTADO")}, {"ativo", true},
                    {"token", L("tok-noc-123")}},
        QJsonObject{{"codigo", 2}, {"descricao", L("Gateway reserva")}, {"endpoint", L("http://127.0.0.1:3001")},
                    {"numero", QString()}, {"estado", L("DESCONECTADO")}, {"ativo", true}, {"token", QString()}},
    };
    // The wildcard flag is derived from the number: only "*" sets it, as in contact 3. The save
    // route recomputes it by the same rule.
    auto contato = [](int codigo, const QString& numero, const QString& descricao, bool conversar, bool status,
                      bool metricas, bool alertas, bool ativo, const QString& personalidade) {
        return QJsonObject{{"codigo", codigo},        {"numero", numero},
                           {"curinga", numero == QLatin1String("*")},
                           {"descricao", descricao},  {"cap_conversar", conversar},
                           {"cap_status", status},    {"cap_metricas", metricas},
                           {"cap_alertas", alertas},  {"ativo", ativo},
                           {"personalidade", personalidade}};
    };
    e.contatos = QJsonArray{
        contato(1, L("5527999991111"), L("Plantão do NOC"), true, true, true, true, true,
                L("Direto e técnico; números sempre com unidade.")),
        contato(2, L("5528999992222"), L("Gerente de TI — cliente Sul"), true, true, false, false, true,
                L("Cordial, sem jargão.")),
        contato(3, L("*"), L("Qualquer outro número"), true, false, false, true, true,
                L("Educado e breve; oriente a procurar o NOC.")),
        contato(4, L("5527988883333"), L("Técnico afastado"), true, false, false, false, false, QString()),
    };
}

// Builds the WhatsApp screen's answer: every channel without its token, all contacts, and a short
// summary of the first channel.
QJsonObject listaWhatsapp(const EstadoComunicacao& e)
{
    QJsonArray canais;
    for (const QJsonValue& v : e.canais)
        canais.append(semChave(v.toObject(), "token"));
    QJsonObject canal;
    // The guard is needed because first() must not be called on an empty array. With no channels
    // the summary stays empty and goes out as null.
    if (!e.canais.isEmpty()) {
        const QJsonObject c = e.canais.first().toObject();
        canal = QJsonObject{{"descricao", c.value(QStringLiteral("descricao"))},
                            {"numero", c.value(QStringLiteral("numero"))},
                            {"estado", c.value(QStringLiteral("estado"))}};
    }
    return QJsonObject{{"canal", canal.isEmpty() ? QJsonValue() : QJsonValue(canal)},
                       {"canais", canais},
                       {"contatos", e.contatos},
                       {"pode", QJsonObject{{"criar", true}, {"editar", true}, {"excluir", true}}}};
}

void registrarEmails(const Registro& demo, std::shared_ptr<EstadoComunicacao> e)
{
    // The list drops the message and draft texts; the "tem_rascunho" flag still tells the client
    // whether a draft exists. The full texts come from the single e-mail route below.
    demo.rotaManipulador(GET, QStringLiteral("/app/emails.php"), [e](const RequisicaoGravada&) {
        QJsonArray entrada;
        for (const QJsonValue& v : std::as_const(e->emails))
            entrada.append(semChave(semChave(v.toObject(), "mensagem"), "rascunho_ia"));
        return ok({{"pode_decidir", true}, {"entrada", entrada}, {"saida", e->saidas}});
    });
    demo.rotaManipulador(GET, QStringLiteral("/app/email.php"), [e](const RequisicaoGravada& r) {
        const int i = indiceDe(e->emails, codigoDaConsulta(r));
        if (i < 0)
            return falha(404, L("E-mail não encontrado."));
        return ok({{"pode_decidir", true}, {"email", e->emails.at(i)}});
    });
    // Shared by approval and rejection. All checks come before the first write, so a refused
    // request leaves both the e-mail and the outgoing list as they were.
    auto decidir = [e](const RequisicaoGravada& r, bool aprovar) {
        const QJsonObject corpo = r.json();
        const int i = indiceDe(e->emails, corpo.value(QStringLiteral("codigo")).toInt());
        if (i < 0)
            return falha(404, L("E-mail não encontrado."));
        QJsonObject email = e->emails.at(i).toObject();
        const QString status = email.value(QStringLiteral("status")).toString();
        // A decision is final: repeating an approval gets 409 instead of queuing a second reply.
        if (status == QLatin1String("RESPONDIDO") || status == QLatin1String("DESCARTADO"))
            return falha(409, L("Este e-mail já foi tratado."));
        if (aprovar) {
            // The reply text comes from the request, not from the stored draft, so the operator
            // may edit it. Text made only of spaces counts as empty. Rejection needs no text and
            // skips this block.
            const QString texto = corpo.value(QStringLiteral("corpo")).toString().trimmed();
            if (texto.isEmpty())
                return falha(400, L("O corpo da resposta está vazio."));
            // The reply goes to the front of the list as pending. It is addressed to the original
            // sender, and "Re: " is put before the subject even when that is empty.
            e->saidas.prepend(QJsonObject{
                {"criado_em", agora()},
                {"destinatario", email.value(QStringLiteral("remetente"))},
                {"assunto", L("Re: ") + email.value(QStringLiteral("assunto")).toString()},
                {"status", L("PENDENTE")}});
        }
        email.insert(QStringLiteral("status"), aprovar ? L("RESPONDIDO") : L("DESCARTADO"));
        email.insert(QStringLiteral("tratado"), true);
        // The array hands out a copy of the record, so the changed object has to be put back at
        // its index or the decision would be lost.
        e->emails.replace(i, email);
        return ok();
    };
    demo.rotaManipulador(POST, QStringLiteral("/app/email_aprovar.php"),
                         [decidir](const RequisicaoGravada& r) { return decidir(r, true); });
    demo.rotaManipulador(POST, QStringLiteral("/app/email_descartar.php"),
                         [decidir](const RequisicaoGravada& r) { return decidir(r, false); });

    demo.rotaManipulador(GET, QStringLiteral("/app/emails_contas.php"), [e](const RequisicaoGravada&) {
        QJsonArray contas;
        for (const QJsonValue& v : std::as_const(e->contas))
            contas.append(semChave(v.toObject(), "email_senha"));
        return ok({{"contas", contas}, {"pode", QJsonObject{{"criar", true}, {"editar", true}, {"excluir", true}}}});
    });
    demo.rotaManipulador(POST, QStringLiteral("/app/email_conta_salvar.php"), [e](const RequisicaoGravada& r) {
        const QJsonObject corpo = r.json();
        if (corpo.value(QStringLiteral("descricao")).toString().trimmed().isEmpty())
            return falha(400, L("Informe a descrição da conta."));
        const int codigo = corpo.value(QStringLiteral("codigo")).toInt();
        // A positive code means edit and must exist; a missing or zero code means create. The
        // index stays -1 for creation, which the steps below rely on.
        const int i = codigo > 0 ? indiceDe(e->contas, codigo) : -1;
        if (codigo > 0 && i < 0)
            return falha(404, L("Conta não encontrada."));
        // The counter advances only on creation, because the other branch of the conditional is
        // not evaluated.
        QJsonObject conta = i >= 0 ? e->contas.at(i).toObject() : QJsonObject{{"codigo", ++e->ultimoCodigo}};
        // Merges the request over the stored record, so an omitted field keeps its value: leaving
        // out "email_senha" preserves the password. The code is skipped, otherwise a creation
        // request carrying 0 would overwrite the new code.
        for (auto it = corpo.begin(); it != corpo.end(); ++it) {
            if (it.key() != QLatin1String("codigo"))
                conta.insert(it.key(), it.value());
        }
        if (i >= 0)
            e->contas.replace(i, conta);
        else
            e->contas.append(conta);
        // Sends the code back so that the client learns which one a new account received.
        return ok({{"codigo", conta.value(QStringLiteral("codigo"))}});
    });
    demo.rotaManipulador(POST, QStringLiteral("/app/email_conta_excluir.php"), [e](const RequisicaoGravada& r) {
        const int i = indiceDe(e->contas, r.json().value(QStringLiteral("codigo")).toInt());
        if (i < 0)
            return falha(404, L("Conta não encontrada."));
        // A conta principal tem resposta na fila: o servidor recusa e explica.
        if (e->contas.at(i).toObject().value(QStringLiteral("codigo")).toInt() == 1)
            return falha(409, L("A conta tem mensagem na fila de envio; espere o envio ou desative a conta."));
        e->contas.removeAt(i);
        return ok();
    });
    // The one route that reveals the password of an account. An empty password is a normal answer
    // with "configurado" false, while an unknown account gets 404.
    demo.definirCredencial(QStringLiteral("email.senha"), [e](const RequisicaoGravada&, int codigo) {
        const int i = indiceDe(e->contas, codigo);
        if (i < 0)
            return falha(404, L("Conta não encontrada."));
        const QString senha = e->contas.at(i).toObject().value(QStringLiteral("email_senha")).toString();
        return ok({{"configurado", !senha.isEmpty()}, {"valor", senha}});
    });
}

void registrarWhatsapp(const Registro& demo, std::shared_ptr<EstadoComunicacao> e)
{
    demo.rotaManipulador(GET, QStringLiteral("/app/whatsapp.php"),
                         [e](const RequisicaoGravada&) { return ok(listaWhatsapp(*e)); });
    demo.rotaManipulador(POST, QStringLiteral("/app/whatsapp_canal_salvar.php"), [e](const RequisicaoGravada& r) {
        const QJsonObject corpo = r.json();
        const int codigo = corpo.value(QStringLiteral("codigo")).toInt();
        const int i = codigo > 0 ? indiceDe(e->canais, codigo) : -1;
        if (codigo > 0 && i < 0)
            return falha(404, L("Canal não encontrado."));
        if (!corpo.value(QStringLiteral("endpoint")).toString().startsWith(QLatin1String("http")))
            return falha(400, L("O endpoint do gateway precisa começar com http:// ou https://."));
        // A new channel starts disconnected, so it must go through pairing. An edit keeps the
        // stored state, since no line below takes it from the request.
        QJsonObject canal = i >= 0 ? e->canais.at(i).toObject()
                                   : QJsonObject{{"codigo", ++e->ultimoCodigo}, {"estado", L("DESCONECTADO")}};
        // Unlike the account merge, these four fields are always taken from the request. An absent
        // one is an undefined value, and inserting that removes the key, so the client must send
        // all four.
        canal.insert(QStringLiteral("descricao"), corpo.value(QStringLiteral("descricao")));
        canal.insert(QStringLiteral("endpoint"), corpo.value(QStringLiteral("endpoint")));
        // The request calls this field "numero_proprio", while the stored channel calls it
        // "numero".
        canal.insert(QStringLiteral("numero"), corpo.value(QStringLiteral("numero_proprio")));
        canal.insert(QStringLiteral("ativo"), corpo.value(QStringLiteral("ativo")));
        // The token changes only when the request contains the key. Omitting it keeps the current
        // token, and sending an empty string clears it.
        if (corpo.contains(QStringLiteral("token")))
            canal.insert(QStringLiteral("token"), corpo.value(QStringLiteral("token")));
        if (i >= 0)
            e->canais.replace(i, canal);
        else
            e->canais.append(canal);
        return ok();
    });
    demo.rotaManipulador(POST, QStringLiteral("/app/whatsapp_canal_excluir.php"), [e](const RequisicaoGravada& r) {
        const int i = indiceDe(e->canais, r.json().value(QStringLiteral("codigo")).toInt());
        if (i < 0)
            return falha(404, L("Canal não encontrado."));
        // Removing the first channel makes the next one the summary in listaWhatsapp; removing the
        // last remaining one makes that summary null.
        e->canais.removeAt(i);
        return ok();
    });
    demo.rotaManipulador(POST, QStringLiteral("/app/whatsapp_contato_salvar.php"), [e](const RequisicaoGravada& r) {
        const QJsonObject corpo = r.json();
        const QString numero = corpo.value(QStringLiteral("numero")).toString().trimmed();
        if (numero.isEmpty())
            return falha(400, L("Informe o número."));
        const int codigo = corpo.value(QStringLiteral("codigo")).toInt();
        const int i = codigo > 0 ? indiceDe(e->contatos, codigo) : -1;
        if (codigo > 0 && i < 0)
            return falha(404, L("Contato não encontrado."));
        // Numbers must be unique, and this covers the wildcard too: with "*" held by contact 3, a
        // second "*" gets 409. A contact's own code is excluded so that it can be saved without
        // changing its number.
        for (const QJsonValue& v : std::as_const(e->contatos)) {
            const QJsonObject o = v.toObject();
            if (o.value(QStringLiteral("numero")).toString() == numero
                && o.value(QStringLiteral("codigo")).toInt() != codigo)
                return falha(409, L("Já existe um contato com este número."));
        }
        QJsonObject contato = i >= 0 ? e->contatos.at(i).toObject() : QJsonObject{{"codigo", ++e->ultimoCodigo}};
        for (auto it = corpo.begin(); it != corpo.end(); ++it) {
            if (it.key() != QLatin1String("codigo"))
                contato.insert(it.key(), it.value());
        }
        // Set after the merge so that a "curinga" value sent by the client cannot disagree with
        // the number.
        contato.insert(QStringLiteral("curinga"), numero == QLatin1String("*"));
        if (i >= 0)
            e->contatos.replace(i, contato);
        else
            e->contatos.append(contato);
        return ok();
    });
    demo.rotaManipulador(POST, QStringLiteral("/app/whatsapp_contato_excluir.php"), [e](const RequisicaoGravada& r) {
        const int i = indiceDe(e->contatos, r.json().value(QStringLiteral("codigo")).toInt());
        if (i < 0)
            return falha(404, L("Contato não encontrado."));
        e->contatos.removeAt(i);
        return ok();
    });
    // This GET changes state: each query on a disconnected channel counts towards the connection.
    // An unknown channel is answered as a success with a null channel and an error text, not as
    // 404.
    demo.rotaManipulador(GET, QStringLiteral("/app/whatsapp_pareamento.php"), [e](const RequisicaoGravada& r) {
        const int codigo = codigoDaConsulta(r);
        const int i = indiceDe(e->canais, codigo);
        if (i < 0)
            return ok({{"canal", QJsonValue()}, {"erro", L("Escolha um canal cadastrado para parear.")}});
        QJsonObject canal = e->canais.at(i).toObject();
        // Leaves the token out. It is built before the update below, but holds no field that the
        // update changes.
        const QJsonObject resumo{{"descricao", canal.value(QStringLiteral("descricao"))},
                                 {"endpoint", canal.value(QStringLiteral("endpoint"))}};
        if (canal.value(QStringLiteral("estado")).toString() == QLatin1String("CONECTADO"))
            return ok({{"canal", resumo}, {"conectado", true}, {"numero", canal.value(QStringLiteral("numero"))}});
        // The first access creates the counter at 0. Queries 1 to 3 return the QR image and the
        // fourth connects the channel.
        const int consultas = ++e->consultasPareamento[codigo];
        if (consultas <= CONSULTAS_ATE_PAREAR)
            return ok({{"canal", resumo}, {"conectado", false}, {"qr", qrPng(codigo)}});
        // O "celular" leu o código: a sessão do gateway passa a conectada.
        if (canal.value(QStringLiteral("numero")).toString().isEmpty())
            canal.insert(QStringLiteral("numero"), L("5527977770000"));
        canal.insert(QStringLiteral("estado"), L("CONECTADO"));
        // Storing the new state makes later queries leave through the connected branch above, and
        // the channel list shows the same state.
        e->canais.replace(i, canal);
        return ok({{"canal", resumo}, {"conectado", true}, {"numero", canal.value(QStringLiteral("numero"))}});
    });
    demo.definirCredencial(QStringLiteral("whatsapp.token"), [e](const RequisicaoGravada&, int codigo) {
        const int i = indiceDe(e->canais, codigo);
        if (i < 0)
            return falha(404, L("Canal não encontrado."));
        const QString token = e->canais.at(i).toObject().value(QStringLiteral("token")).toString();
        return ok({{"configurado", !token.isEmpty()}, {"valor", token}});
    });
}

}

void registrarDemoComunicacao(ServidorDemo& demo)
{
    // The handlers hold shared pointers to this state, so it outlives this function and lasts as
    // long as any of them does.
    auto estado = std::make_shared<EstadoComunicacao>();
    semear(*estado);
    // These lambdas are written inside this function so that they have its access to the server.
    // They hold the server by reference, which is enough because they are called only during the
    // two registrations below and no handler keeps them.
    Registro registro{[&demo](const QString& metodo, const QString& caminho, ServidorTeste::Manipulador m) {
                          demo.rotaManipulador(metodo, caminho, std::move(m));
                      },
                      [&demo](const QString& contexto, LeitorCredencial leitor) {
                          demo.definirCredencial(contexto, std::move(leitor));
                      }};
    registrarEmails(registro, estado);
    registrarWhatsapp(registro, estado);
}

} // namespace zarn::teste
