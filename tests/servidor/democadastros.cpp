/*
 * Answers the demo server's HTTP routes for networks, objects, devices, per-device permissions and
 * room plans, after topping up the initial data. Each handler reads the map lists through the
 * server, joins them with the extra records in Base by numeric code, and returns JSON or a status
 * with a message. Saving works on local copies: a list is read, changed and handed back with
 * trocarLista, so a change that is not handed back is lost. The POST handlers check their input
 * before they write. One Base instance is shared by the handlers, so what one route saves the next
 * one reads.
 */
#include "servidor/rotasdemo.h"
#include "servidor/respostasdemo.h"
#include "servidor/servidordemo.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPoint>
#include <QRegularExpression>
#include <QUrlQuery>
#include <cmath>
#include <memory>
#include <optional>

// Os cadastros do site de exemplo: redes (com o que o mapa não guarda: CIDR,
// VLAN, tipo, cidade), objetos, dispositivos e as credenciais deles, os
// conjuntos de permissões por dispositivo e as plantas das salas. O mapa em
// memória do ServidorDemo continua a fonte de verdade do que o mapa desenha;
// o resto fica na Base abaixo, que vive com os manipuladores.
namespace zarn::teste {

namespace {

using L = QLatin1String;

// Upper bound for device coordinates saved on the map; dispositivo_salvar.php pulls x and y into 0
// to 20000 instead of refusing them.
constexpr int LIMITE_MAPA = 20000;
// Largest x and y a position saved on a room plan may take. This is a different coordinate system
// from the map's, so a device carries two independent positions: x and y in its map item, and a
// point in Base::planta.
constexpr int PLANTA_MAX_X = 770;
constexpr int PLANTA_MAX_Y = 472;

// Folds an absent, non-numeric, zero or negative parameter into 0, which the GET handlers then
// look up like any other code and answer with 404. "codigo=7" gives 7, while "codigo=-7" and
// "codigo=abc" both give 0.
int codigoDaConsulta(const RequisicaoGravada& r, const QString& chave)
{
    bool valido = false;
    const int n = QUrlQuery(r.consulta).queryItemValue(chave).toInt(&valido);
    return valido && n > 0 ? n : 0;
}

// Inteiro do corpo: número inteiro ou texto de dígitos; vazio fica de fora.
std::optional<int> inteiroOuVazio(const QJsonValue& v, bool& invalido)
{
    // There are three outcomes, and the caller has to tell them apart: a value, nothing with
    // invalido false (blank), or nothing with invalido true (bad input). The flag is reset on each
    // call, so it must be tested before the next call reuses it.
    invalido = false;
    // Absent, null and whitespace-only text all count as blank. This is what lets a form send ""
    // for a field the user left empty without getting an error.
    if (v.isUndefined() || v.isNull() || (v.isString() && v.toString().trimmed().isEmpty()))
        return std::nullopt;
    // JSON numbers arrive as doubles: 12.0 passes as 12, 12.5 falls through to invalid. The 1e9
    // bound keeps the conversion to int in range, since converting a double that does not fit is
    // undefined behaviour.
    if (v.isDouble() && v.toDouble() == std::floor(v.toDouble()) && std::fabs(v.toDouble()) < 1e9)
        return int(v.toDouble());
    // Text goes through the same rules after trimming, so " 7 " gives 7 and "7a" is invalid.
    // Booleans, arrays and objects match neither branch and end up invalid as well.
    if (v.isString()) {
        bool valido = false;
        const int n = v.toString().trimmed().toInt(&valido);
        if (valido)
            return n;
    }
    invalido = true;
    return std::nullopt;
}

// Catalogue entries come in two shapes, plain strings or objects with a "valor" key, and both are
// accepted here. The comparison is exact, including upper and lower case.
bool emOpcoes(const QJsonArray& catalogo, const QString& valor)
{
    for (const auto& v : catalogo) {
        if ((v.isString() ? v.toString() : v.toObject().value(L("valor")).toString()) == valor)
            return true;
    }
    return false;
}

// Falls back to the value itself when no entry matches, so a listing still shows something for a
// code the catalogue does not know. A catalogue of plain strings also ends in that fallback for a
// non-empty value, because a string entry converts to an empty object.
QString rotuloEmOpcoes(const QJsonArray& catalogo, const QString& valor)
{
    for (const auto& v : catalogo) {
        const QJsonObject o = v.toObject();
        if (o.value(L("valor")).toString() == valor)
            return o.value(L("rotulo")).toString();
    }
    return valor;
}

// Takes the long form alone, in either case: "#1A2b3C" passes, "#fff" and "1A2b3C" do not. Empty
// text fails too, so a caller with an optional colour has to test for empty first.
bool corValida(const QString& cor)
{
    static const QRegularExpression hex(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    return hex.match(cor).hasMatch();
}

// Local date of the machine, used in the "user em date" text recorded when a network or an object
// is created.
QString hoje()
{
    return QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
}

// O que a rede tem de cadastro e o mapa não desenha.
struct ExtraRede {
    QString cidr;
    QJsonValue vlan; // número ou vazio
    QString tipo;
    // When true, the map item is saved with an empty colour, whatever colour the form sent.
    bool corAuto = false;
    QString descricao;
    // Written once, at creation, and carried over unchanged by later edits.
    QString cadastrado;
};

// Uma posição na planta de uma sala; só vale enquanto o dispositivo está nela.
struct PosicaoPlanta {
    // Room the point was saved for. The reader compares it with the device's current room, so an
    // entry left over from an earlier room is ignored without having to be deleted.
    int sala = 0;
    QPoint ponto;
};

// Held through a shared_ptr that each handler copies, so it lives as long as the last of them. The
// hashes are read with value(), which returns a default for an unknown code: a network without an
// entry simply shows blank extras.
struct Base {
    QHash<int, ExtraRede> redes;
    QHash<int, QJsonArray> conjuntos; // por dispositivo: [{usuario, permissoes}]
    QHash<int, PosicaoPlanta> planta;  // por dispositivo
    // Holds just the objects created through the route below; for the others the listing uses a
    // fixed default text.
    QHash<int, QString> objetosCadastrados;
    QJsonArray cidades; // [{codigo, nome, sigla}]
};

// As ações que um conjunto de permissões pode dar num dispositivo.
QJsonArray acoesDoDispositivo()
{
    // The "chave" values are the contract: the permissions POST accepts these and refuses others,
    // so a new action has to be added here before it can be saved. The texts go through fromUtf8
    // because they contain accented letters.
    auto acao = [](const char* chave, const char* rotulo, const char* descricao) {
        return QJsonObject{{"chave", chave}, {"rotulo", QString::fromUtf8(rotulo)},
                           {"descricao", QString::fromUtf8(descricao)}};
    };
    return QJsonArray{
        acao("ver", "Ver o dispositivo", "Aparece no mapa, no painel e na ficha."),
        acao("alterar", "Alterar o cadastro", "Muda nome, endereço, coleta e aparência."),
        acao("pingar", "Pingar e testar", "Ping, traceroute e teste de porta a partir do servidor."),
        acao("reiniciar", "Reiniciar", "Manda o equipamento reiniciar (pede o nome para confirmar)."),
        acao("ia", "Usar a IA", "Conversa com o agente sobre este ativo."),
        acao("ssh", "Comandos por SSH", "Roda comandos no equipamento pelo SSH."),
    };
}

// Sent to the client as the set that applies when a target has no set of its own. It is
// information for the form: the handlers here do not consult it when they decide whether a request
// may go ahead.
const QStringList& padraoDoPerfil()
{
    static const QStringList padrao{QStringLiteral("ver"), QStringLiteral("alterar"), QStringLiteral("pingar"),
                                    QStringLiteral("ia")};
    return padrao;
}

// The codes are what the permissions POST checks its target against. They are not consecutive (12
// follows 3) and one name is blank, so neither may be taken for granted by whoever reads the list.
QJsonArray usuariosDoSite()
{
    return QJsonArray{
        QJsonObject{{"codigo", 1}, {"usuario", "demo"}, {"nome", QStringLiteral("Usuário de demonstração")}},
        QJsonObject{{"codigo", 2}, {"usuario", "ana.souza"}, {"nome", "Ana Souza"}},
        QJsonObject{{"codigo", 3}, {"usuario", "bruno"}, {"nome", "Bruno Lima"}},
        QJsonObject{{"codigo", 12}, {"usuario", "noc"}, {"nome", ""}},
    };
}

// Seis ativos a mais na sala do datacenter, para a planta ter uma dúzia.
struct AtivoExtra {
    int codigo;
    const char* nome;
    const char* tipo;
    const char* endereco;
    // Map coordinates, not plan coordinates; the plan positions are set separately further down.
    int x, y;
    const char* perfil;
    const char* descricao;
};
constexpr AtivoExtra ATIVOS_EXTRAS[] = {
    {23, "sw-acesso-02", "SWITCH", "10.0.0.3", 880, 240, "estavel", "Switch de acesso do rack A2"},
    {24, "srv-virt-01", "SERVIDOR", "10.0.0.31", 880, 400, "estavel", "Hipervisor, nó 1"},
    {25, "srv-virt-02", "SERVIDOR", "10.0.0.32", 880, 560, "instavel", "Hipervisor, nó 2"},
    {26, "srv-banco", "SERVIDOR", "10.0.0.40", 1100, 240, "estavel", "Banco de dados do sistema"},
    {27, "ap-datacenter", "ACCESS_POINT", "10.0.0.60", 1100, 400, "estavel", "Wi-Fi de serviço do datacenter"},
    {28, "cam-corredor-dc", "CAMERA", "10.0.0.70", 1100, 560, "novo", "Câmera do corredor frio"},
};

} // namespace

// Fills in the initial data first and registers the routes afterwards, so the handlers start from
// complete lists. The handlers capture by value: they hold copies of the small helper lambdas and
// the shared Base, but just a raw pointer to the server, which therefore has to outlive any call
// to them.
void registrarDemoCadastros(ServidorDemo& demo)
{
    auto base = std::make_shared<Base>();
    const QString GET = QStringLiteral("GET");
    const QString POST = QStringLiteral("POST");
    ServidorDemo* d = &demo;

    // Reads the permissions at call time rather than at registration, so a change to the user's
    // data takes effect on the next request. An unknown module yields an empty array and therefore
    // a refusal.
    auto pode = [d](const QString& modulo, const QString& acao) {
        return d->m_dadosUsuario.value(L("permissoes")).toObject().value(modulo).toArray().contains(acao);
    };
    auto ehAdministrador = [d] { return d->m_dadosUsuario.value(L("permissao")).toString() == L("ADMINISTRADOR"); };
    auto catalogo = [d](const char* nome) { return d->catalogos().value(QLatin1String(nome)).toArray(); };

    // --- Estado inicial ----------------------------------------------------

    // As cidades das redes do exemplo, para quando a hierarquia não as tiver.
    base->cidades = QJsonArray{
        QJsonObject{{"codigo", 1}, {"nome", "Curitiba"}, {"sigla", "PR"}},
        QJsonObject{{"codigo", 2}, {"nome", "Campo Largo"}, {"sigla", "PR"}},
        QJsonObject{{"codigo", 3}, {"nome", "Ponta Grossa"}, {"sigla", "PR"}},
    };
    {
        // Keys are the network codes of the map. The entries vary on purpose-relevant points:
        // network 3 has neither CIDR nor VLAN, network 4 has a CIDR without a VLAN, and both use
        // the automatic colour, so blank fields show up in listing and form.
        const QHash<int, ExtraRede> iniciais{
            {1, {QStringLiteral("10.0.0.0/24"), 10, QStringLiteral("LAN"), false,
                 QStringLiteral("Núcleo do datacenter"), QStringLiteral("demo em 12/01/2026")}},
            {2, {QStringLiteral("10.1.0.0/22"), 20, QStringLiteral("WAN"), false,
                 QStringLiteral("Anel de fibra da região norte"), QStringLiteral("demo em 12/01/2026")}},
            {3, {QString(), QJsonValue(), QStringLiteral("WAN"), true, QString(),
                 QStringLiteral("ana.souza em 20/01/2026")}},
            {4, {QStringLiteral("192.168.40.0/24"), QJsonValue(), QStringLiteral("LAN"), true, QString(),
                 QStringLiteral("demo em 03/02/2026")}},
            {5, {QStringLiteral("172.16.0.0/16"), 500, QStringLiteral("LAN"), false,
                 QStringLiteral("Rede do campus, três blocos"), QStringLiteral("demo em 15/02/2026")}},
        };
        base->redes = iniciais;
    }
    // Redes cadastradas antes de toda rede ter cidade: a 3 fica sem, para o alerta aparecer.
    {
        QJsonArray redes = d->lista(QStringLiteral("redes"));
        for (qsizetype i = 0; i < redes.size(); ++i) {
            // toObject returns a copy, so the altered item has to be put back with replace, and
            // the array in turn with trocarLista. The same three steps recur in the handlers
            // below.
            QJsonObject r = redes.at(i).toObject();
            if (r.value(L("codigo")).toInt() == 3) {
                r.insert(QStringLiteral("cidade"), QString());
                redes.replace(i, r);
            }
        }
        d->trocarLista(QStringLiteral("redes"), redes);
    }
    {
        QJsonArray dispositivos = d->lista(QStringLiteral("dispositivos"));
        const qint64 agora = QDateTime::currentMSecsSinceEpoch();
        for (const AtivoExtra& a : ATIVOS_EXTRAS) {
            // Leaves a device alone if its code is already on the map, which keeps codes unique
            // and avoids overwriting an existing record.
            if (!d->dispositivoDoMapa(a.codigo).isEmpty())
                continue;
            const QJsonObject item{{"codigo", a.codigo}, {"nome", a.nome}, {"tipo", a.tipo},
                                   {"endereco", a.endereco}, {"monitorado", true}, {"rede", 1},
                                   {"sala", 1}, {"x", a.x}, {"y", a.y}};
            // A device is spread over two places: the map item above, and this record in
            // m_cadastro, keyed by the code as text. Credentials and collection settings live here
            // alone, so the map list does not carry them.
            const QJsonObject ficha{
                {"simulacao", QJsonObject{{"perfil", a.perfil}}},
                {"descricao", QString::fromUtf8(a.descricao)},
                {"coleta", QJsonObject{{"metodo", "AUTO"}, {"snmp_versao", "2c"}, {"ssh_porta", 22},
                                       {"acesso_ssh", false}, {"routeros_porta", 8728},
                                       {"routeros_ssl", false}, {"intervalo_seg", 60}}},
                {"credenciais", QJsonObject{{"usuario", ""}, {"senha", ""}, {"comunidade_snmp", "demo-ro"}}},
            };
            dispositivos.append(item);
            d->m_cadastro.insert(QString::number(a.codigo), ficha);
            d->m_simulacao.adicionarDispositivo(item, ficha, agora);
            // Raises the last used device code without ever lowering it: starting from 22 it ends
            // at 28, starting from 40 it stays at 40.
            d->m_ultimoCodigo.insert(QStringLiteral("dispositivos"),
                                     qMax(d->m_ultimoCodigo.value(QStringLiteral("dispositivos")), a.codigo));
        }
        // The new list has to be in place before the rooms are recounted, because the extra
        // devices all belong to room 1.
        d->trocarLista(QStringLiteral("dispositivos"), dispositivos);
        d->recontarSalas();
    }
    // Na planta do datacenter, sete já têm lugar embaixo; os cinco sem lugar vão para as vagas de cima.
    const QList<std::pair<int, QPoint>> posicionados{
        {1, {60, 290}}, {4, {230, 290}}, {2, {400, 290}}, {23, {570, 290}}, {3, {60, 390}},
        {24, {230, 390}}, {5, {620, 420}}, {9, {60, 60}}, {13, {300, 300}}, {17, {40, 40}}};
    for (const auto& [codigo, ponto] : posicionados) {
        // The room comes from the device's map item, not from the table above, so a point is
        // stored for wherever the device really is. A device that is missing or has no room gives
        // 0 and gets no plan position.
        const int sala = d->dispositivoDoMapa(codigo).value(L("sala")).toInt();
        if (sala > 0)
            base->planta.insert(codigo, {sala, ponto});
    }
    // Starting sets for device 1. A null user stands for the group, and 3 is the code of "bruno"
    // in usuariosDoSite.
    base->conjuntos.insert(1, QJsonArray{
                                  QJsonObject{{"usuario", QJsonValue::Null},
                                              {"permissoes", QJsonArray{"ver", "pingar"}}},
                                  QJsonObject{{"usuario", 3},
                                              {"permissoes", QJsonArray{"ver", "alterar", "pingar", "reiniciar"}}},
                              });

    // As cidades são as da hierarquia quando ela as tem; senão, as do exemplo.
    auto cidades = [base, d] {
        // Evaluated on each call, so edits to the hierarchy show at once. The two lists are not
        // merged: a single city in the hierarchy is enough to put the example cities out of use.
        const QJsonArray daHierarquia = d->m_hierarquia.value(L("cidades")).toArray();
        return daHierarquia.isEmpty() ? base->cidades : daHierarquia;
    };
    auto nomeDaCidade = [cidades](int codigo) {
        // An empty result means the city is unknown, and rede_salvar.php relies on that to
        // validate the chosen code.
        for (const auto& v : cidades()) {
            if (v.toObject().value(L("codigo")).toInt() == codigo)
                return v.toObject().value(L("nome")).toString();
        }
        return QString();
    };
    auto codigoDaCidade = [cidades](const QString& nome) {
        // The reverse lookup is needed because a network item stores the city's name, while the
        // form selects by code. The match is exact and the first hit wins; a name that is not in
        // the list, such as the blank one of network 3, gives 0.
        for (const auto& v : cidades()) {
            if (v.toObject().value(L("nome")).toString() == nome)
                return v.toObject().value(L("codigo")).toInt();
        }
        return 0;
    };
    auto redeDoMapa = [d](int codigo) {
        // Returns an empty object when nothing matches; callers test isEmpty to answer 404.
        for (const auto& v : d->lista(QStringLiteral("redes"))) {
            if (v.toObject().value(L("codigo")).toInt() == codigo)
                return v.toObject();
        }
        return QJsonObject();
    };
    auto contarNaRede = [d](const QString& lista, int rede) {
        int n = 0;
        // The comparison yields 0 or 1, which is added straight to the counter.
        for (const auto& v : d->lista(lista))
            n += v.toObject().value(L("rede")).toInt() == rede;
        return n;
    };

    // --- Redes ---------------------------------------------------------------

    demo.rotaManipulador(GET, QStringLiteral("/app/redes.php"), [=](const RequisicaoGravada&) {
        QJsonArray redes;
        for (const auto& v : d->lista(QStringLiteral("redes"))) {
            const QJsonObject r = v.toObject();
            const int codigo = r.value(L("codigo")).toInt();
            // Joins the two halves of a network by code. A VLAN that is not a number leaves as "",
            // so the client gets either a number or empty text and no null.
            const ExtraRede extra = base->redes.value(codigo);
            redes.append(QJsonObject{
                {"codigo", codigo},
                {"nome", r.value(L("nome"))},
                {"cidade", r.value(L("cidade")).toString()},
                {"cidr", extra.cidr},
                {"vlan", extra.vlan.isDouble() ? extra.vlan : QJsonValue(QString())},
                {"tipo", extra.tipo},
                {"cadastrado", extra.cadastrado},
                {"dispositivos", contarNaRede(QStringLiteral("dispositivos"), codigo)},
            });
        }
        return ok({{"redes", redes},
                   {"pode", QJsonObject{{"editar", pode("redes", "editar")},
                                        {"criar", pode("redes", "criar")},
                                        {"excluir", pode("redes", "excluir")}}}});
    });

    demo.rotaManipulador(GET, QStringLiteral("/app/rede.php"), [=](const RequisicaoGravada& r) {
        const int codigo = codigoDaConsulta(r, QStringLiteral("codigo"));
        const QJsonObject rede = redeDoMapa(codigo);
        if (rede.isEmpty())
            return falha(404, QStringLiteral("Rede não encontrada."));
        const ExtraRede extra = base->redes.value(codigo);
        const int dispositivos = contarNaRede(QStringLiteral("dispositivos"), codigo);
        const int objetos = contarNaRede(QStringLiteral("objetos"), codigo);
        int conexoes = 0;
        for (const auto& v : d->lista(QStringLiteral("redeConexoes"))) {
            const QJsonObject c = v.toObject();
            // Adds at most 1 per connection, even if both ends were the same network. A connection
            // counts whichever end the network is on.
            conexoes += c.value(L("origem")).toInt() == codigo || c.value(L("destino")).toInt() == codigo;
        }
        // Tells the user in advance what rede_excluir.php does: members move to network 0,
        // connections between networks go, and links between items are not touched. The text and
        // that handler must be changed together.
        QString aviso = QStringLiteral("A rede tem %1 dispositivo(s) e %2 objeto(s): eles ficam sem rede "
                                       "(grupo “Sem rede” do mapa), com os enlaces intactos.")
                            .arg(dispositivos)
                            .arg(objetos);
        if (conexoes > 0)
            aviso += QStringLiteral(" As %1 conexão(ões) com outras redes saem junto.").arg(conexoes);
        return ok({{"rede", QJsonObject{{"nome", rede.value(L("nome"))},
                                        {"cidade_codigo", codigoDaCidade(rede.value(L("cidade")).toString())},
                                        {"cidr", extra.cidr},
                                        {"vlan", extra.vlan.isDouble() ? extra.vlan : QJsonValue(QString())},
                                        {"tipo", extra.tipo},
                                        {"cor", rede.value(L("cor")).toString()},
                                        {"cor_auto", extra.corAuto},
                                        {"descricao", extra.descricao}}},
                   {"aviso_objetos", aviso}});
    });

    demo.rotaManipulador(POST, QStringLiteral("/app/rede_salvar.php"), [=](const RequisicaoGravada& r) {
        const QJsonObject corpo = r.json();
        bool invalido = false;
        const std::optional<int> codigo = inteiroOuVazio(corpo.value(L("codigo")), invalido);
        // A blank or absent code means create, a positive one means edit. Zero is neither: it has
        // a value, so it fails the check below with 400 instead of creating a network.
        const bool criar = !codigo.has_value();
        if (invalido || (codigo && *codigo <= 0))
            return falha(400, QStringLiteral("Código da rede inválido."));
        if (!pode(QStringLiteral("redes"), criar ? QStringLiteral("criar") : QStringLiteral("editar")))
            return falha(403, QStringLiteral("Seu perfil não altera redes."));
        // The code is dereferenced here only after criar has been ruled out; on creation the
        // optional is empty.
        if (!criar && redeDoMapa(*codigo).isEmpty())
            return falha(404, QStringLiteral("Rede não encontrada."));
        const QString nome = corpo.value(L("nome_rede")).toString().trimmed();
        if (nome.isEmpty())
            return falha(400, QStringLiteral("Informe o nome da rede."));
        if (nome.size() > 80)
            return falha(400, QStringLiteral("Nome da rede longo demais."));
        const std::optional<int> cidade = inteiroOuVazio(corpo.value(L("cidade")), invalido);
        // The city is mandatory on editing too, so network 3, which starts without one, cannot be
        // saved again until a city is picked.
        if (invalido || !cidade || nomeDaCidade(*cidade).isEmpty())
            return falha(400, QStringLiteral("Escolha a cidade da rede."));
        const std::optional<int> vlan = inteiroOuVazio(corpo.value(L("vlan")), invalido);
        // The accepted range is 1 to 4094, so 0 and 4095 are refused. Blank passes and means the
        // network has no VLAN.
        if (invalido || (vlan && (*vlan < 1 || *vlan > 4094)))
            return falha(400, QStringLiteral("VLAN fora de 1–4094."));
        const QString cor = corpo.value(L("cor_canvas")).toString();
        if (!cor.isEmpty() && !corValida(cor))
            return falha(400, QStringLiteral("Cor inválida: use #RRGGBB."));

        // Editing starts from the stored record so that the registration text survives. The other
        // fields are all overwritten from the body, which means a key the client leaves out is
        // cleared, not kept.
        ExtraRede extra = criar ? ExtraRede{} : base->redes.value(*codigo);
        extra.cidr = corpo.value(L("cidr")).toString().trimmed().left(20);
        extra.vlan = vlan ? QJsonValue(*vlan) : QJsonValue();
        extra.tipo = corpo.value(L("tipo")).toString().trimmed().left(40);
        extra.corAuto = corpo.value(L("cor_auto")).toBool();
        extra.descricao = corpo.value(L("descricao")).toString();
        if (criar)
            extra.cadastrado = QStringLiteral("%1 em %2").arg(d->m_usuario, hoje());

        QJsonArray redes = d->lista(QStringLiteral("redes"));
        // A new code is the highest existing one plus 1: with networks 1 to 5 it is 6. If 5 is
        // deleted, the next network is given 5 again, so codes are not unique over time.
        int alvo = criar ? 0 : *codigo;
        if (criar) {
            alvo = 0;
            for (const auto& v : std::as_const(redes))
                alvo = qMax(alvo, v.toObject().value(L("codigo")).toInt());
            ++alvo;
            // The new item gets just its code and layout defaults here. The loop below finds it by
            // code and fills in name, city and colour, so creation and editing share one path.
            redes.append(QJsonObject{{"codigo", alvo}, {"x", QJsonValue::Null}, {"y", QJsonValue::Null},
                                     {"larg", 0}, {"alt", 0}, {"glifo", "GLOBO"}});
        }
        for (qsizetype i = 0; i < redes.size(); ++i) {
            QJsonObject item = redes.at(i).toObject();
            if (item.value(L("codigo")).toInt() != alvo)
                continue;
            item.insert(QStringLiteral("nome"), nome);
            item.insert(QStringLiteral("cidade"), nomeDaCidade(*cidade));
            // Automática: o mapa pinta pela situação dos dispositivos (sem cor própria).
            item.insert(QStringLiteral("cor"), extra.corAuto ? QString() : cor.toLower());
            redes.replace(i, item);
        }
        d->trocarLista(QStringLiteral("redes"), redes);
        // The extras go in under the same code as the map item; without this, the listing would
        // show the network with blank CIDR, VLAN and type.
        base->redes.insert(alvo, extra);
        return ok({{"rede", QJsonObject{{"codigo", alvo}, {"nome", nome}}}});
    });

    demo.rotaManipulador(POST, QStringLiteral("/app/rede_excluir.php"), [=](const RequisicaoGravada& r) {
        bool invalido = false;
        const std::optional<int> codigo = inteiroOuVazio(r.json().value(L("codigo")), invalido);
        if (invalido || !codigo || *codigo <= 0)
            return falha(400, QStringLiteral("Informe o código da rede."));
        if (!pode(QStringLiteral("redes"), QStringLiteral("excluir")))
            return falha(403, QStringLiteral("Seu perfil não exclui redes."));
        if (redeDoMapa(*codigo).isEmpty())
            return falha(404, QStringLiteral("Rede não encontrada."));
        // Nothing has been changed up to this point, so a refused deletion leaves the lists as
        // they were. From here on the list is rebuilt without the network, and then the references
        // to it are cleaned up.
        QJsonArray redes;
        for (const auto& v : d->lista(QStringLiteral("redes"))) {
            if (v.toObject().value(L("codigo")).toInt() != *codigo)
                redes.append(v);
        }
        d->trocarLista(QStringLiteral("redes"), redes);
        // O que estava dentro vai para o grupo "Sem rede"; as conexões com ela saem.
        for (const QString& lista : {QStringLiteral("dispositivos"), QStringLiteral("objetos")}) {
            QJsonArray itens = d->lista(lista);
            for (qsizetype i = 0; i < itens.size(); ++i) {
                QJsonObject item = itens.at(i).toObject();
                if (item.value(L("rede")).toInt() == *codigo) {
                    // Zero is the value for "no network" throughout these lists. Leaving the old
                    // code would tie the item to a network that no longer exists, or to a later
                    // one that is given the same number.
                    item.insert(QStringLiteral("rede"), 0);
                    itens.replace(i, item);
                }
            }
            d->trocarLista(lista, itens);
        }
        QJsonArray conexoes;
        for (const auto& v : d->lista(QStringLiteral("redeConexoes"))) {
            const QJsonObject c = v.toObject();
            // Keeps a connection just when neither end is the deleted network; either end is
            // enough to drop it.
            if (c.value(L("origem")).toInt() != *codigo && c.value(L("destino")).toInt() != *codigo)
                conexoes.append(c);
        }
        d->trocarLista(QStringLiteral("redeConexoes"), conexoes);
        // Removes the other half of the record, so Base holds no extras for a code that has left
        // the map. Plan positions stay, since they depend on the room and not on the network.
        base->redes.remove(*codigo);
        return ok();
    });

    // --- Objetos ---------------------------------------------------------------

    demo.rotaManipulador(GET, QStringLiteral("/app/objetos.php"), [=](const RequisicaoGravada&) {
        QJsonArray objetos;
        const QJsonArray formas = catalogo("formas_objeto");
        const QJsonArray imagens = catalogo("imagens");
        for (const auto& v : d->lista(QStringLiteral("objetos"))) {
            const QJsonObject o = v.toObject();
            const int id = o.value(L("id")).toInt();
            const int rede = o.value(L("rede")).toInt();
            // Links name their ends by text key, not by number: object 7 is looked up as "obj:7".
            // The prefix keeps it from being confused with a different kind of item that has the
            // number 7.
            const QString chave = QStringLiteral("obj:%1").arg(id);
            int enlaces = 0;
            for (const auto& e : d->lista(QStringLiteral("conexoes"))) {
                const QJsonObject en = e.toObject();
                enlaces += en.value(L("origem")).toString() == chave || en.value(L("destino")).toString() == chave;
            }
            const QString imagem = o.value(L("imagem")).toString();
            const QJsonValue x = o.value(L("x"));
            const QJsonValue y = o.value(L("y"));
            // Gaps in the stored item are filled here: a missing exibir_nome counts as true, a
            // missing image scale as 100, and missing sizes or non-numeric positions become null.
            // Null for x or y tells the client that the object has no fixed place.
            objetos.append(QJsonObject{
                {"codigo", id},
                {"nome", o.value(L("nome"))},
                {"exibir_nome", o.contains(L("exibir_nome")) ? o.value(L("exibir_nome")).toBool() : true},
                {"forma", o.value(L("forma"))},
                {"forma_rotulo", rotuloEmOpcoes(formas, o.value(L("forma")).toString())},
                {"rede", rede > 0 ? d->nomeNaLista(QStringLiteral("redes"), rede) : QString()},
                {"rede_codigo", rede},
                {"cor", o.value(L("cor")).toString()},
                {"larg", o.contains(L("larg")) ? o.value(L("larg")) : QJsonValue(QJsonValue::Null)},
                {"alt", o.contains(L("alt")) ? o.value(L("alt")) : QJsonValue(QJsonValue::Null)},
                {"imagem", imagem},
                {"imagem_rotulo", imagem.isEmpty() ? QString() : rotuloEmOpcoes(imagens, imagem)},
                {"so_imagem", o.value(L("so_imagem")).toBool()},
                {"imagem_pos", o.value(L("imagem_pos")).toString()},
                {"imagem_escala", o.value(L("imagem_escala")).toInt(100)},
                {"x", x.isDouble() ? x : QJsonValue(QJsonValue::Null)},
                {"y", y.isDouble() ? y : QJsonValue(QJsonValue::Null)},
                {"descricao", o.value(L("descricao")).toString()},
                {"enlaces", enlaces},
                {"cadastrado", base->objetosCadastrados.value(id, QStringLiteral("demo em 12/01/2026"))},
            });
        }
        return ok({{"objetos", objetos},
                   {"formas", formas},
                   {"pode", QJsonObject{{"editar", pode("mapa", "editar")},
                                        {"criar", pode("mapa", "criar")},
                                        {"excluir", pode("mapa", "excluir")}}}});
    });

    // O formulário completo manda tamanho e posição vazios ("padrão", "o mapa
    // posiciona"), a descrição e a rede também numa edição: acerta o corpo e
    // deixa o resto com a gravação de objetos do mapa.
    demo.rotaManipulador(POST, QStringLiteral("/objeto_salvar.php"), [=](const RequisicaoGravada& r) {
        QJsonObject corpo = r.json();
        bool invalido = false;
        for (const char* chave : {"larg", "alt"}) {
            const QString k = QLatin1String(chave);
            // The order of the conditions matters: inteiroOuVazio sets invalido, which is read
            // right after. A blank size becomes 0, an absent one stays absent, and an invalid one
            // is left in the body for salvarObjeto to deal with.
            if (corpo.contains(k) && !inteiroOuVazio(corpo.value(k), invalido) && !invalido)
                corpo.insert(k, 0);
        }
        // Position is all or nothing: x = 100 with a blank y drops both coordinates. If neither
        // key is in the body, this is false and the stored position is not touched.
        const bool semPosicao = (corpo.contains(L("x")) || corpo.contains(L("y")))
            && (!inteiroOuVazio(corpo.value(L("x")), invalido) || !inteiroOuVazio(corpo.value(L("y")), invalido));
        if (semPosicao) {
            corpo.remove(QStringLiteral("x"));
            corpo.remove(QStringLiteral("y"));
        }
        // Stays empty when the body has no "rede", which differs from 0: empty leaves the network
        // as it is, 0 takes the object out of its network.
        std::optional<int> rede;
        if (corpo.contains(L("rede"))) {
            rede = inteiroOuVazio(corpo.value(L("rede")), invalido).value_or(0);
            if (invalido)
                return falha(400, QStringLiteral("Rede inválida."));
            if (*rede > 0 && redeDoMapa(*rede).isEmpty())
                return falha(404, QStringLiteral("Rede não encontrada."));
            corpo.insert(QStringLiteral("rede"), *rede);
        }
        const bool editar = corpo.contains(L("codigo"));
        // Works on a copy of the request with the corrected body, because r is const and
        // salvarObjeto takes a whole request.
        RequisicaoGravada ajustada = r;
        ajustada.corpo = QJsonDocument(corpo).toJson(QJsonDocument::Compact);
        RespostaRoteirizada resposta = d->salvarObjeto(ajustada);
        // Any other status is passed on as it came, before the follow-up changes below are
        // applied.
        if (resposta.status != 200)
            return resposta;
        // The id is read from the reply because on creation the request has none. The list is also
        // fetched after the call, so that it includes what salvarObjeto has just written.
        const int id = QJsonDocument::fromJson(resposta.corpo).object().value(L("objeto")).toObject()
                           .value(L("id")).toInt();
        QJsonArray objetos = d->lista(QStringLiteral("objetos"));
        for (qsizetype i = 0; i < objetos.size(); ++i) {
            QJsonObject o = objetos.at(i).toObject();
            if (o.value(L("id")).toInt() != id)
                continue;
            if (corpo.contains(L("descricao")))
                o.insert(QStringLiteral("descricao"), corpo.value(L("descricao")).toString());
            // Applied on editing alone; on creation the network already went along in the body
            // handed to salvarObjeto.
            if (editar && rede)
                o.insert(QStringLiteral("rede"), qMax(*rede, 0));
            // Removing x and y from the body could not by itself clear an old position, so nulls
            // are written over it here.
            if (semPosicao) {
                o.insert(QStringLiteral("x"), QJsonValue::Null);
                o.insert(QStringLiteral("y"), QJsonValue::Null);
            }
            objetos.replace(i, o);
        }
        d->trocarLista(QStringLiteral("objetos"), objetos);
        if (!editar)
            base->objetosCadastrados.insert(id, QStringLiteral("%1 em %2").arg(d->m_usuario, hoje()));
        return resposta;
    });

    // --- Dispositivos ------------------------------------------------------------

    demo.rotaManipulador(GET, QStringLiteral("/app/dispositivo_cadastro.php"), [=](const RequisicaoGravada& r) {
        const int codigo = codigoDaConsulta(r, QStringLiteral("codigo"));
        const QJsonObject no = d->dispositivoDoMapa(codigo);
        if (no.isEmpty())
            return falha(404, QStringLiteral("Dispositivo não encontrado."));
        // Name, type, address, network and room come from the map item; collection settings and
        // description from the record. The credentials in that record are left out of the reply
        // and have a route of their own.
        const QJsonObject ficha = d->m_cadastro.value(QString::number(codigo)).toObject();
        const QJsonObject coleta = ficha.value(L("coleta")).toObject();
        return ok({{"dispositivo",
                    QJsonObject{{"codigo", codigo},
                                {"nome", no.value(L("nome"))},
                                {"tipo", no.value(L("tipo"))},
                                {"endereco", no.value(L("endereco")).toString()},
                                {"rede", no.value(L("rede")).toInt()},
                                {"sala", no.value(L("sala")).toInt()},
                                {"monitorar", no.value(L("monitorado")).toBool()},
                                {"acesso_ssh", coleta.value(L("acesso_ssh")).toBool()},
                                {"ssh_porta", coleta.value(L("ssh_porta")).toInt(22)},
                                {"snmp_versao", coleta.value(L("snmp_versao")).toString()},
                                {"intervalo_seg", coleta.value(L("intervalo_seg")).toInt(60)},
                                {"descricao", ficha.value(L("descricao")).toString()},
                                {"metodo", coleta.value(L("metodo")).toString()},
                                {"routeros_porta", qMax(coleta.value(L("routeros_porta")).toInt(), 0) == 0
                                                       ? 8728 : coleta.value(L("routeros_porta")).toInt()},
                                {"routeros_ssl", coleta.value(L("routeros_ssl")).toBool()}}},
                   {"pode_editar", pode("dispositivos", "editar")}});
    });

    demo.rotaManipulador(POST, QStringLiteral("/dispositivo_salvar.php"), [=](const RequisicaoGravada& r) {
        const QJsonObject corpo = r.json();
        bool invalido = false;
        const std::optional<int> codigo = inteiroOuVazio(corpo.value(L("codigo")), invalido);
        const bool criar = !codigo.has_value();
        if (invalido || (codigo && *codigo <= 0))
            return falha(400, QStringLiteral("Código do dispositivo inválido."));
        if (!pode(QStringLiteral("dispositivos"), criar ? QStringLiteral("criar") : QStringLiteral("editar")))
            return falha(403, QStringLiteral("Seu perfil não altera dispositivos."));
        // Both halves start from what is stored, or from empty objects on creation, so keys this
        // form does not know survive an edit. They are local copies until the end: a failed check
        // further down discards the changes already made to them.
        QJsonObject no = criar ? QJsonObject{} : d->dispositivoDoMapa(*codigo);
        if (!criar && no.isEmpty())
            return falha(404, QStringLiteral("Dispositivo não encontrado."));
        QJsonObject ficha = criar ? QJsonObject{} : d->m_cadastro.value(QString::number(*codigo)).toObject();
        QJsonObject coleta = ficha.value(L("coleta")).toObject();
        QJsonObject cred = ficha.value(L("credenciais")).toObject();

        const QString nome = corpo.value(L("nome")).toString().trimmed();
        if (nome.isEmpty())
            return falha(400, QStringLiteral("Informe o nome do dispositivo."));
        if (nome.size() > 80)
            return falha(400, QStringLiteral("Nome longo demais."));
        const QString tipo = corpo.value(L("tipo")).toString();
        if (!emOpcoes(catalogo("tipos_dispositivo"), tipo))
            return falha(400, QStringLiteral("Tipo de dispositivo desconhecido: “%1”.").arg(tipo));
        // An absent method counts as AUTO, also on an edit; the stored method is not used as the
        // default.
        const QString metodo = corpo.value(L("metodo")).toString(QStringLiteral("AUTO"));
        if (!emOpcoes(catalogo("metodos_monitoramento"), metodo))
            return falha(400, QStringLiteral("Método de monitoramento desconhecido: “%1”.").arg(metodo));
        int rede = no.value(L("rede")).toInt();
        // An absent key keeps the current network, while a blank one becomes 0 and detaches the
        // device. The room below follows the same rule.
        if (corpo.contains(L("rede"))) {
            rede = inteiroOuVazio(corpo.value(L("rede")), invalido).value_or(0);
            if (invalido || (rede > 0 && redeDoMapa(rede).isEmpty()))
                return falha(400, QStringLiteral("Rede não encontrada."));
        }
        int sala = no.value(L("sala")).toInt();
        if (corpo.contains(L("sala"))) {
            sala = inteiroOuVazio(corpo.value(L("sala")), invalido).value_or(0);
            if (invalido || (sala > 0 && d->nomeNaLista(QStringLiteral("salas"), sala).isEmpty()))
                return falha(400, QStringLiteral("Sala não encontrada."));
        }
        struct Faixa {
            const char* chave;
            int minimo, maximo;
        };
        // A key that is absent skips the check, but one that is present must hold a number: a
        // blank ssh_porta is refused, not defaulted. For intervalo_seg, 4 is refused and 5 and
        // 86400 are accepted.
        for (const Faixa& f : {Faixa{"ssh_porta", 1, 65535}, Faixa{"routeros_porta", 1, 65535},
                               Faixa{"intervalo_seg", 5, 86400}}) {
            const QString k = QLatin1String(f.chave);
            if (!corpo.contains(k))
                continue;
            const std::optional<int> n = inteiroOuVazio(corpo.value(k), invalido);
            if (invalido || !n || *n < f.minimo || *n > f.maximo)
                return falha(400, QStringLiteral("Valor fora da faixa em “%1”.").arg(k));
            coleta.insert(k, *n);
        }
        // If the body does not say, the stored choice stands, and a new device counts as not
        // monitored. The address has no such fallback, so an edit of a monitored device has to
        // send it again.
        const bool monitorar = corpo.value(L("monitorar")).toBool(no.value(L("monitorado")).toBool());
        const QString endereco = corpo.value(L("endereco")).toString().trimmed();
        if (monitorar && endereco.isEmpty())
            return falha(400, QStringLiteral("Informe o endereço para monitorar o dispositivo."));

        coleta.insert(QStringLiteral("metodo"), metodo);
        for (const char* k : {"routeros_ssl", "acesso_ssh"}) {
            if (corpo.contains(QLatin1String(k)))
                coleta.insert(QLatin1String(k), corpo.value(QLatin1String(k)).toBool());
        }
        if (corpo.contains(L("snmp_versao")))
            coleta.insert(QStringLiteral("snmp_versao"), corpo.value(L("snmp_versao")).toString());
        // Fills in what is still missing after the range checks: 22 for SSH, 60 for the interval,
        // 8728 for RouterOS. Values already stored are not changed.
        for (const char* k : {"ssh_porta", "routeros_porta", "intervalo_seg"}) {
            if (!coleta.contains(QLatin1String(k)))
                coleta.insert(QLatin1String(k), QString::fromLatin1(k) == L("ssh_porta") ? 22
                                                  : QString::fromLatin1(k) == L("intervalo_seg") ? 60 : 8728);
        }
        // Segredos: em branco (ou ausente) mantém; "-" apaga; o resto troca.
        const std::pair<const char*, const char*> segredos[] = {
            {"cred_usuario", "usuario"}, {"cred_senha", "senha"}, {"cred_snmp", "comunidade_snmp"}};
        for (const auto& [chave, campo] : segredos) {
            // The form's GET route does not return credentials, so a form filled from it cannot
            // tell whether one exists. That is why blank means "unchanged" and erasing needs an
            // explicit "-".
            const QString valor = corpo.value(QLatin1String(chave)).toString();
            if (valor.isEmpty())
                continue;
            cred.insert(QLatin1String(campo), valor == L("-") ? QString() : valor);
        }
        ficha.insert(QStringLiteral("coleta"), coleta);
        ficha.insert(QStringLiteral("credenciais"), cred);
        if (corpo.contains(L("descricao")))
            ficha.insert(QStringLiteral("descricao"), corpo.value(L("descricao")).toString());

        // The code is drawn after the last check that can refuse the request, so a refused
        // creation does not use one up.
        const int alvo = criar ? d->novoCodigo(QStringLiteral("dispositivos")) : *codigo;
        // A point belongs to the plan of one room, so changing rooms drops it and the device shows
        // up without a place in the new one. For a device with no stored point, the removal does
        // nothing.
        if (sala != no.value(L("sala")).toInt())
            base->planta.remove(alvo);
        no.insert(QStringLiteral("codigo"), alvo);
        no.insert(QStringLiteral("nome"), nome);
        no.insert(QStringLiteral("tipo"), tipo);
        no.insert(QStringLiteral("endereco"), endereco);
        no.insert(QStringLiteral("monitorado"), monitorar);
        no.insert(QStringLiteral("rede"), rede);
        no.insert(QStringLiteral("sala"), sala);
        // Both coordinates must be present and numeric, otherwise the stored position stays.
        // Values outside the map are pulled to its edge: x = -5 becomes 0 and x = 25000 becomes
        // 20000.
        if (corpo.contains(L("x")) && corpo.contains(L("y"))) {
            const std::optional<int> x = inteiroOuVazio(corpo.value(L("x")), invalido);
            const std::optional<int> y = inteiroOuVazio(corpo.value(L("y")), invalido);
            if (x && y) {
                no.insert(QStringLiteral("x"), qBound(0, *x, LIMITE_MAPA));
                no.insert(QStringLiteral("y"), qBound(0, *y, LIMITE_MAPA));
            }
        }
        // Creation without a position stores explicit nulls, so the item has the same keys as the
        // others.
        if (criar && !no.contains(L("x"))) {
            no.insert(QStringLiteral("x"), QJsonValue::Null);
            no.insert(QStringLiteral("y"), QJsonValue::Null);
        }
        QJsonArray dispositivos = d->lista(QStringLiteral("dispositivos"));
        if (criar) {
            dispositivos.append(no);
        } else {
            for (qsizetype i = 0; i < dispositivos.size(); ++i) {
                if (dispositivos.at(i).toObject().value(L("codigo")).toInt() == alvo)
                    dispositivos.replace(i, no);
            }
        }
        d->trocarLista(QStringLiteral("dispositivos"), dispositivos);
        d->m_cadastro.insert(QString::number(alvo), ficha);
        const qint64 agora = QDateTime::currentMSecsSinceEpoch();
        if (criar) {
            // The simulation profile is added to a copy after the record was stored, so it reaches
            // the simulator but not m_cadastro. A monitored device starts as "novo", any other as
            // "estavel". Editing skips this block.
            QJsonObject nova = ficha;
            nova.insert(QStringLiteral("simulacao"),
                        QJsonObject{{"perfil", monitorar ? QStringLiteral("novo") : QStringLiteral("estavel")}});
            d->m_simulacao.adicionarDispositivo(no, nova, agora);
            d->porNoOperador(QStringLiteral("proprios"), alvo);
        }
        // Runs on editing too, since the room may have changed, and has to follow trocarLista to
        // count the new list.
        d->recontarSalas();
        return ok({{"dispositivo", QJsonObject{{"codigo", alvo}, {"nome", nome}}}});
    });

    // A rota é uma só para todas as áreas: os contextos dos dispositivos entram no despacho do demo.
    const auto verCredencialDispositivo = [=](const RequisicaoGravada& r, int) {
        const QUrlQuery q(r.consulta);
        const QString contexto = q.queryItemValue(QStringLiteral("contexto"));
        // Serves both as the list of accepted contexts and as the map to the field name inside
        // "credenciais". A new context needs an entry here and in the registration loop below.
        static const QHash<QString, QString> campos{{QStringLiteral("dispositivo.usuario"), QStringLiteral("usuario")},
                                                    {QStringLiteral("dispositivo.senha"), QStringLiteral("senha")},
                                                    {QStringLiteral("dispositivo.snmp"),
                                                     QStringLiteral("comunidade_snmp")}};
        if (!campos.contains(contexto))
            return falha(400, QStringLiteral("Contexto desconhecido."));
        if (!ehAdministrador())
            return falha(403, QStringLiteral("Só o administrador vê credenciais."));
        const int codigo = codigoDaConsulta(r, QStringLiteral("codigo"));
        if (d->dispositivoDoMapa(codigo).isEmpty())
            return falha(404, QStringLiteral("Dispositivo não encontrado."));
        const QString valor = d->m_cadastro.value(QString::number(codigo)).toObject().value(L("credenciais"))
                                  .toObject().value(campos.value(contexto)).toString();
        // Sends the value along with a flag, so an empty credential is a normal answer with
        // configurado false and not an error.
        return ok({{"configurado", !valor.isEmpty()}, {"valor", valor}});
    };
    // One handler is registered under the three contexts; it finds out which was asked for by
    // reading "contexto" from the query again.
    for (const char* contexto : {"dispositivo.usuario", "dispositivo.senha", "dispositivo.snmp"})
        demo.definirCredencial(QString::fromLatin1(contexto), verCredencialDispositivo);

    // --- Permissões por dispositivo -------------------------------------------

    auto permissoesDe = [=](int codigo) {
        // Brings everything the form needs in one reply: the possible actions, the default set,
        // the users and the stored sets. A device without sets gives an empty array.
        return QJsonObject{{"permissoes", acoesDoDispositivo()},
                           {"padrao", QJsonArray::fromStringList(padraoDoPerfil())},
                           {"usuarios", usuariosDoSite()},
                           {"conjuntos", base->conjuntos.value(codigo)}};
    };
    demo.rotaManipulador(GET, QStringLiteral("/app/dispositivo_permissoes.php"), [=](const RequisicaoGravada& r) {
        const int codigo = codigoDaConsulta(r, QStringLiteral("dispositivo"));
        if (!ehAdministrador())
            return falha(403, QStringLiteral("Só o administrador vê as permissões por dispositivo."));
        if (d->dispositivoDoMapa(codigo).isEmpty())
            return falha(404, QStringLiteral("Dispositivo não encontrado."));
        return ok(permissoesDe(codigo));
    });
    demo.rotaManipulador(POST, QStringLiteral("/app/dispositivo_permissoes.php"), [=](const RequisicaoGravada& r) {
        const QJsonObject corpo = r.json();
        bool invalido = false;
        const std::optional<int> codigo = inteiroOuVazio(corpo.value(L("dispositivo")), invalido);
        // The administrator check comes before the device is looked up, so other users get 403
        // whether or not the code exists.
        if (!ehAdministrador())
            return falha(403, QStringLiteral("Só o administrador grava as permissões por dispositivo."));
        if (invalido || !codigo || d->dispositivoDoMapa(*codigo).isEmpty())
            return falha(404, QStringLiteral("Dispositivo não encontrado."));
        // The user comes as text even though it is a code: "3" is accepted, the number 3 is
        // refused with 400. Text is required because "" has a meaning of its own, the group.
        if (!corpo.value(L("usuario")).isString() || !corpo.value(L("permissoes")).isArray())
            return falha(400, QStringLiteral("Informe o alvo e as permissões."));
        const QString alvoTexto = corpo.value(L("usuario")).toString();
        QJsonValue alvo = QJsonValue::Null; // o grupo
        if (!alvoTexto.isEmpty()) {
            const std::optional<int> usuario = inteiroOuVazio(alvoTexto, invalido);
            bool existe = false;
            // Blank text such as "  " is not the group: it parses to no value, matches no user and
            // ends in 404. When existe is true, usuario surely has a value, which the dereference
            // below depends on.
            for (const auto& u : usuariosDoSite())
                existe = existe || (usuario && u.toObject().value(L("codigo")).toInt() == *usuario);
            if (!existe)
                return falha(404, QStringLiteral("Usuário não encontrado."));
            alvo = *usuario;
        }
        QJsonArray marcadas;
        for (const auto& v : corpo.value(L("permissoes")).toArray()) {
            bool conhecida = false;
            for (const auto& a : acoesDoDispositivo())
                conhecida = conhecida || a.toObject().value(L("chave")).toString() == v.toString();
            // A single unknown action refuses the whole request, before anything is stored.
            // Repeated ones are merged: ver, ver, pingar is stored as ver, pingar.
            if (!conhecida)
                return falha(400, QStringLiteral("Permissão desconhecida: “%1”.").arg(v.toString()));
            if (!marcadas.contains(v))
                marcadas.append(v);
        }
        // Copies the sets of the other targets and leaves out the current one, which is added
        // again below if it has any action. This keeps at most one set per target; a replaced set
        // moves to the end of the list.
        QJsonArray conjuntos;
        for (const auto& v : base->conjuntos.value(*codigo)) {
            if (v.toObject().value(L("usuario")) != alvo)
                conjuntos.append(v);
        }
        // Nada marcado: o alvo volta ao padrão do perfil.
        if (!marcadas.isEmpty())
            conjuntos.append(QJsonObject{{"usuario", alvo}, {"permissoes", marcadas}});
        base->conjuntos.insert(*codigo, conjuntos);
        return ok({{"conjuntos", conjuntos}});
    });

    // --- Plantas das salas --------------------------------------------------------

    demo.rotaManipulador(GET, QStringLiteral("/app/sala.php"), [=](const RequisicaoGravada& r) {
        const int codigo = codigoDaConsulta(r, QStringLiteral("sala"));
        QJsonObject sala;
        for (const auto& v : d->m_mapa.value(L("salas")).toArray()) {
            if (v.toObject().value(L("codigo")).toInt() == codigo)
                sala = v.toObject();
        }
        if (sala.isEmpty())
            return falha(404, QStringLiteral("Sala não encontrada."));
        const QJsonArray tipos = catalogo("tipos_dispositivo");
        QJsonArray itens;
        for (const auto& v : d->lista(QStringLiteral("dispositivos"))) {
            const QJsonObject no = v.toObject();
            // The map item decides who is in the room; the plan data just supplies the point.
            if (no.value(L("sala")).toInt() != codigo)
                continue;
            const int dispositivo = no.value(L("codigo")).toInt();
            const PosicaoPlanta p = base->planta.value(dispositivo);
            // Two conditions are needed: value() returns a default entry for an unknown device,
            // and a stored entry may belong to a room the device has since left. If either fails,
            // x and y go out as null and the device is shown as not yet placed.
            const bool temLugar = base->planta.contains(dispositivo) && p.sala == codigo;
            itens.append(QJsonObject{
                {"codigo", dispositivo},
                {"nome", no.value(L("nome"))},
                {"tipo", no.value(L("tipo"))},
                {"tipo_rotulo", rotuloEmOpcoes(tipos, no.value(L("tipo")).toString())},
                {"endereco", no.value(L("endereco")).toString()},
                {"x", temLugar ? QJsonValue(p.ponto.x()) : QJsonValue(QJsonValue::Null)},
                {"y", temLugar ? QJsonValue(p.ponto.y()) : QJsonValue(QJsonValue::Null)},
            });
        }
        // Without permission to see devices, the reply still carries the room's heading but an
        // empty device list. Moving depends on a different module, the hierarchy, so the two flags
        // are independent.
        const bool podeVer = pode(QStringLiteral("dispositivos"), QStringLiteral("ver"));
        return ok({{"sala", QJsonObject{{"nome", sala.value(L("nome"))},
                                        {"empresa", sala.value(L("empresa"))},
                                        {"cidade", sala.value(L("cidade"))}}},
                   {"dispositivos", podeVer ? itens : QJsonArray()},
                   {"pode_mover", pode(QStringLiteral("hierarquia"), QStringLiteral("editar"))},
                   {"pode_ver", podeVer}});
    });

    demo.rotaManipulador(POST, QStringLiteral("/app/sala_posicao_salvar.php"), [=](const RequisicaoGravada& r) {
        const QJsonObject corpo = r.json();
        if (!pode(QStringLiteral("hierarquia"), QStringLiteral("editar")))
            return falha(403, QStringLiteral("Seu perfil não move a planta."));
        bool invalido = false;
        std::optional<int> valores[4];
        const char* chaves[4] = {"codigo", "sala", "x", "y"};
        for (int i = 0; i < 4; ++i) {
            const QJsonValue v = corpo.value(QLatin1String(chaves[i]));
            // Stricter than the other routes: the text "60" is refused here although
            // inteiroOuVazio would accept it. That function is still needed afterwards to reject
            // fractions such as 60.5.
            if (!v.isDouble())
                return falha(400, QStringLiteral("Informe código, sala, x e y como números."));
            valores[i] = inteiroOuVazio(v, invalido);
            if (invalido || !valores[i])
                return falha(400, QStringLiteral("Informe código, sala, x e y como números."));
        }
        const QJsonObject no = d->dispositivoDoMapa(*valores[0]);
        if (no.isEmpty())
            return falha(404, QStringLiteral("Dispositivo não encontrado."));
        // The room in the request must match the device's current one. This catches a plan left
        // open while the device was moved elsewhere; a point saved for the old room would not be
        // shown anyway.
        if (no.value(L("sala")).toInt() != *valores[1])
            return falha(400, QStringLiteral("O dispositivo não está nesta sala."));
        // Points outside the plan are pulled to its edge instead of refused: x = 900, y = -4 is
        // stored as 770, 0. Overlap with other devices is not checked.
        const QPoint ponto(qBound(0, *valores[2], PLANTA_MAX_X), qBound(0, *valores[3], PLANTA_MAX_Y));
        // Replaces any earlier point of the device, so there is one position per device and not
        // one per room.
        base->planta.insert(*valores[0], {*valores[1], ponto});
        return ok();
    });
}

} // namespace zarn::teste
