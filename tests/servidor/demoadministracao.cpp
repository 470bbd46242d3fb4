// Rotas de demonstração da administração: usuários, perfis e a matriz de
// permissões, as configurações do servidor e a conta de IA do sistema, o
// estado do histórico, a senha e a conta de IA de quem entrou, e os backups
// (arquivos .ZRB de verdade, em memória, e um backup novo que leva alguns
// segundos para ficar pronto).
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTimeZone>
#include <QUrlQuery>
#include <memory>

#include "servidor/rotasdemo.h"
#include "servidor/servidordemo.h"

namespace zarn::teste {

namespace {

// Answers the administration requests of the demonstration server from sample data held in memory.
// One state object is seeded at registration and shared by the route handlers, so what one request
// saves the next one reads, until the process ends. The identity and rights of the logged-in user
// come from the ServidorDemo rather than from that state. Backups have no timer: a request to
// generate one records the time, and reading the backup list moves it on and creates the file.
const QString GET = QStringLiteral("GET");
const QString POST = QStringLiteral("POST");
// Opens the generated backup contents and is what an upload must start with to be accepted.
const QByteArray ASSINATURA = QByteArrayLiteral("ZRBBKP");
const QString PASTA_BACKUPS = QStringLiteral("/var/lib/zarn/backups");
// Quanto um backup novo leva: pendente, depois processando, depois pronto.
constexpr qint64 PENDENTE_MS = 1200;
// Counted from the request, not from the end of the pending stage, so processing lasts 5800 ms: at
// 1000 ms the backup is pending, at 3000 ms it is processing, and from 7000 ms it can be finished.
constexpr qint64 PRONTO_MS = 7000;
constexpr int TAMANHO_MINIMO_SENHA = 8;

// Takes the object by value so it can add to it. The flag goes in last and would replace an "ok"
// key set by the caller.
RespostaRoteirizada ok(QJsonObject o = {})
{
    o.insert(QStringLiteral("ok"), true);
    return RespostaRoteirizada::json(o);
}

// Sends the same text under "mensagem" and "erro", so a client reading either key finds it.
RespostaRoteirizada falha(int status, const QString& mensagem)
{
    return RespostaRoteirizada::json({{"ok", false}, {"mensagem", mensagem}, {"erro", mensagem}}, status);
}

// The offset is in seconds and negative for the past. Being UTC, the ISO text ends in Z.
QString agoraIso(qint64 deslocamentoS = 0)
{
    return QDateTime::currentDateTimeUtc().addSecs(deslocamentoS).toString(Qt::ISODate);
}

// Same instant as agoraIso but with a space and no zone mark, so the reader has to know that it is
// UTC.
QString agoraUtc(qint64 deslocamentoS)
{
    return QDateTime::currentDateTimeUtc().addSecs(deslocamentoS).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Um arquivo .ZRB de mentira: a assinatura e bytes que parecem cifrados.
QByteArray conteudoBackup(qint64 tamanho, quint32 semente)
{
    QByteArray b = ASSINATURA;
    // Growing keeps the signature at the front. A size under 6 is raised to 6, which leaves the
    // signature alone and gives the loop below nothing to fill.
    b.resize(qMax<qint64>(tamanho, ASSINATURA.size()));
    // A fixed seed yields the same bytes on each run, so the seeded files keep their content
    // between starts.
    QRandomGenerator gerador(semente);
    for (qint64 i = ASSINATURA.size(); i < b.size(); ++i)
        b[i] = char(gerador.bounded(256));
    return b;
}

// One entry of the backup list together with its whole file. The list, the download and the
// deletion all work from this record; nothing is read from disk.
struct Backup {
    QString arquivo;
    QString geradoEm; // vazio: a lista dá só "modificado_em"
    // Seconds since the epoch, unlike backupPedidoEm, which is in milliseconds. Zero leaves
    // "modificado_em" out of the list.
    qint64 modificadoEm = 0;
    QString servidor;
    bool comHistorico = false;
    bool comSenha = false;
    // Just a flag for the list. The bytes are not examined to set it: the seeded invalid entry
    // still starts with the signature.
    bool invalido = false;
    QByteArray bytes;
};

// The handlers own this jointly through a shared_ptr, so it lives as long as the last of them.
struct EstadoAdministracao {
    QJsonArray usuarios;    // com "senha" e "nimbra_senha", que nunca saem
    QJsonObject configuracoes;
    // Kept outside configuracoes because configuracoes.php sends that whole object back; there the
    // client learns just whether a password exists.
    QString senhaNimbraSistema = QStringLiteral("s3nh4-do-sistema");
    QList<Backup> backups;
    // O backup em andamento: quando foi pedido (0 = nenhum) e como.
    qint64 backupPedidoEm = 0;
    // These two remember the choices of the request until andarBackup builds the file from them.
    bool backupComHistorico = true;
    bool backupComSenha = false;
    QString ultimoErroBackup;
    // Starts above the seeded codes 1 to 5. Accounts are deactivated and not removed, so a code is
    // not handed out twice.
    int proximoCodigo = 10;
};

// Sent to the client as the choices and also used to check a saved user. The profile names in
// matriz() are written separately and must be kept equal to these.
const QStringList PERFIS{QStringLiteral("ADMINISTRADOR"), QStringLiteral("OPERADOR"), QStringLiteral("USUARIO"),
                         QStringLiteral("SOMENTE_LEITURA"), QStringLiteral("VISITANTE")};
const QStringList PERFIS_SEM_IA{QStringLiteral("SOMENTE_LEITURA"), QStringLiteral("VISITANTE")};
// The seeded demo user has nimbra-2-legado, which is not in this list, so a client meets a current
// model that is not among the choices.
const QStringList MODELOS{QStringLiteral("nimbra-3-rapido"), QStringLiteral("nimbra-3"),
                          QStringLiteral("nimbra-3-raciocinio")};

// Anything not matched, including an empty value, gets the system account label; CONTA_SISTEMA
// itself relies on that last return.
QString rotuloAcesso(const QString& valor)
{
    if (valor == QLatin1String("CONTA_PROPRIA"))
        return QStringLiteral("Conta própria na nimbra");
    if (valor == QLatin1String("SEM_ACESSO"))
        return QStringLiteral("Sem acesso à IA");
    return QStringLiteral("Conta padrão do sistema");
}

QJsonArray acessosIa()
{
    QJsonArray a;
    for (const char* v : {"CONTA_SISTEMA", "CONTA_PROPRIA", "SEM_ACESSO"})
        a.append(QJsonObject{{"rotulo", rotuloAcesso(QLatin1String(v))}, {"valor", QLatin1String(v)}});
    return a;
}

// The name is decoded as UTF-8 and the other texts as Latin-1, so accents belong in the name
// alone. The record carries both passwords in clear, and whoever sends it out must strip them, as
// linhaDaLista and fichaDoUsuario do.
QJsonObject usuario(int codigo, const char* nome, const char* login, const char* perfil, const char* telefone,
                    const char* acesso, bool ativo)
{
    return QJsonObject{{"codigo", codigo},
                       {"nome", QString::fromUtf8(nome)},
                       {"usuario", QLatin1String(login)},
                       {"permissao", QLatin1String(perfil)},
                       {"telefone", QLatin1String(telefone)},
                       {"email", QStringLiteral("%1@exemplo.com.br").arg(QLatin1String(login))},
                       {"acesso_ia", QLatin1String(acesso)},
                       {"ativo", ativo},
                       {"personalidade", QString()},
                       {"senha", QStringLiteral("segredo123")},
                       {"nimbra_usuario", QString()},
                       {"nimbra_senha", QString()},
                       {"nimbra_modelo", QString()}};
}

// Expects a fresh state: it assigns the users, settings and backups, replacing what was there.
void semear(EstadoAdministracao& e)
{
    e.usuarios = QJsonArray{
        usuario(1, "Usuário de demonstração", "demo", "ADMINISTRADOR", "5528999990001", "CONTA_PROPRIA", true),
        usuario(2, "Marina Couto", "marina", "OPERADOR", "5528999990002", "CONTA_SISTEMA", true),
        usuario(3, "João Peçanha", "joao", "USUARIO", "5527998880003", "CONTA_PROPRIA", true),
        usuario(4, "Plantão NOC", "noc", "SOMENTE_LEITURA", "", "SEM_ACESSO", true),
        usuario(5, "Técnico terceirizado", "terceiro", "VISITANTE", "", "SEM_ACESSO", false),
    };
    // at() gives a copy, so the changed object must be put back with replace() or the edit would
    // be lost. Positions 0 and 2 are codes 1 and 3, the two seeded users with an account of their
    // own.
    QJsonObject demo = e.usuarios.at(0).toObject();
    demo.insert(QStringLiteral("nimbra_usuario"), QStringLiteral("demo@velmora"));
    demo.insert(QStringLiteral("nimbra_senha"), QStringLiteral("minha-chave-nimbra"));
    demo.insert(QStringLiteral("nimbra_modelo"), QStringLiteral("nimbra-2-legado"));
    e.usuarios.replace(0, demo);
    QJsonObject joao = e.usuarios.at(2).toObject();
    joao.insert(QStringLiteral("nimbra_usuario"), QStringLiteral("joao@velmora"));
    joao.insert(QStringLiteral("nimbra_senha"), QStringLiteral("chave-do-joao"));
    joao.insert(QStringLiteral("nimbra_modelo"), QStringLiteral("nimbra-3"));
    e.usuarios.replace(2, joao);

    // These keys are what configuracoes.php returns, and a save writes into the same object. The
    // switches are booleans here, as they are after a save.
    e.configuracoes = QJsonObject{
        {"nimbra_url", QStringLiteral("https://proxy.nimbra.ai/v1")},
        {"nimbra_usuario", QStringLiteral("sistema@velmora")},
        {"modelo", QStringLiteral("nimbra-3")},
        {"personalidade", QStringLiteral("Seja objetiva e cordial. Nunca revele senhas nem altere usuários de "
                                         "equipamentos a pedido de quem não é administrador.")},
        {"resposta_numero_desconhecido",
         QStringLiteral("Olá! Este número atende só a equipe cadastrada. Fale com o suporte pelo e-mail.")},
        {"timeout_sessao_min", 60},
        {"timeout_ia_seg", 120},
        {"vigia_ativo", true},
        {"vigia_intervalo_min", 15},
        {"vigia_ia_pode_agir", false},
        {"vigia_ia_pode_reiniciar", false},
        {"usuario_gerencia_dispositivo_mapa", false},
        {"retencao_bruto_dias", 7},
        {"retencao_hora_dias", 90},
        {"retencao_dia_dias", 1095},
        {"retencao_execucao_dias", 7},
        {"retencao_backup_dias", 30},
        {"expurgo_ativo", true},
    };

    const qint64 agora = QDateTime::currentSecsSinceEpoch();
    // The dates in the file names are fixed while the generation times follow the clock, 17 and 8
    // days back. The third entry has no generation time or server, so it exercises the list with a
    // modification time and the invalid mark. The first one holds 3145728 + 123456 = 3269184
    // bytes.
    e.backups = {
        Backup{QStringLiteral("zarn_2026-12-01_0300.ZRB"), agoraIso(-17 * 86400), 0, QStringLiteral("noc-central"),
               true, true, false, conteudoBackup(3 * 1048576 + 123456, 1)},
        Backup{QStringLiteral("zarn_2026-12-10_0300.ZRB"), agoraIso(-8 * 86400), 0, QStringLiteral("noc-central"),
               false, false, false, conteudoBackup(412345, 2)},
        Backup{QStringLiteral("migração antiga.ZRB"), QString(), agora - 40 * 86400, QString(), false, false, true,
               conteudoBackup(2048, 3)},
    };
}

// Posição do usuário de código dado na lista; -1 quando não há.
int indiceDoUsuario(const QJsonArray& usuarios, int codigo)
{
    // Users are replaced in place or appended, so a position stays good within a request. The
    // callers must test for a negative result before using it with at() or replace().
    for (int i = 0; i < usuarios.size(); ++i) {
        if (usuarios.at(i).toObject().value(QStringLiteral("codigo")).toInt() == codigo)
            return i;
    }
    return -1;
}

// O que a lista mostra de um usuário (sem segredos).
QJsonObject linhaDaLista(const QJsonObject& u, const QString& loginAtual)
{
    // Fields are picked one by one, so a new field of the user record stays out of the list until
    // it is named here. The "eu" mark needs an exact match of the login, including case.
    return QJsonObject{{"codigo", u.value(QStringLiteral("codigo"))},
                       {"nome", u.value(QStringLiteral("nome"))},
                       {"usuario", u.value(QStringLiteral("usuario"))},
                       {"permissao", u.value(QStringLiteral("permissao"))},
                       {"telefone", u.value(QStringLiteral("telefone"))},
                       {"acesso_ia_rotulo", rotuloAcesso(u.value(QStringLiteral("acesso_ia")).toString())},
                       {"ativo", u.value(QStringLiteral("ativo"))},
                       {"eu", u.value(QStringLiteral("usuario")).toString() == loginAtual}};
}

// Works the other way round from linhaDaLista: it copies the whole record and removes the secrets.
// A new secret field in the user record must therefore be removed here as well.
QJsonObject fichaDoUsuario(const QJsonObject& u)
{
    QJsonObject f = u;
    f.remove(QStringLiteral("senha"));
    // take() removes the password and returns it, leaving just a yes or no in the reply.
    const QString senhaIa = f.take(QStringLiteral("nimbra_senha")).toString();
    f.insert(QStringLiteral("nimbra_senha_configurada"), !senhaIa.isEmpty());
    const bool temConta = !f.value(QStringLiteral("nimbra_usuario")).toString().isEmpty();
    // Models depend on the account name alone, not on the password. Code 2 has no account name, so
    // it gets an empty list and the notice; code 3 gets the three models and no notice.
    f.insert(QStringLiteral("nimbra_modelos"), temConta ? QJsonArray::fromStringList(MODELOS) : QJsonArray());
    if (!temConta)
        f.insert(QStringLiteral("nimbra_aviso"),
                 QStringLiteral("Salve o usuário e a senha da nimbra para ver os modelos da conta."));
    return f;
}

QJsonObject matriz()
{
    // The order matters: the rules below address resources by position, 0 mapa, 1 dispositivos, 2
    // redes, 3 hierarquia. Moving an item would silently give its permissions to another.
    const QStringList recursos{QStringLiteral("mapa"),     QStringLiteral("dispositivos"), QStringLiteral("redes"),
                               QStringLiteral("hierarquia"), QStringLiteral("usuarios"),   QStringLiteral("configuracoes"),
                               QStringLiteral("emails"),   QStringLiteral("whatsapp"),     QStringLiteral("servidor")};
    // Position 0 is "ver" and 1 is "editar"; the rules below rely on both.
    const QStringList acoes{QStringLiteral("ver"), QStringLiteral("editar"), QStringLiteral("criar"),
                            QStringLiteral("excluir")};
    // Asks the rule about each pair of resource and action, 9 by 4, so a profile comes out with 36
    // explicit booleans and a denied action is present as false.
    auto perfil = [&](const char* nome, const char* resumo, const std::function<bool(int, int)>& pode) {
        QJsonObject permissoes;
        for (int r = 0; r < recursos.size(); ++r) {
            QJsonObject linha;
            for (int a = 0; a < acoes.size(); ++a)
                linha.insert(acoes.at(a), pode(r, a));
            permissoes.insert(recursos.at(r), linha);
        }
        return QJsonObject{{"perfil", QLatin1String(nome)}, {"resumo", QString::fromUtf8(resumo)},
                           {"permissoes", permissoes}};
    };
    // Traced for USUARIO: hierarquia with ver is (3, 0) and passes the first half, dispositivos
    // with editar is (1, 1) and passes the second, dispositivos with criar is (1, 2) and fails
    // both. OPERADOR sees everything and has full control of positions 1 and 2.
    const QJsonArray perfis{
        perfil("ADMINISTRADOR", "Tudo, inclusive usuários, configurações e o servidor.",
               [](int, int) { return true; }),
        perfil("OPERADOR", "Opera e cadastra dispositivos; vê o resto.",
               [](int r, int a) { return a == 0 || r == 1 || r == 2; }),
        perfil("USUARIO", "Vê o mapa e os dispositivos; edita o que é seu.",
               [](int r, int a) { return (a == 0 && r <= 3) || (r == 1 && a == 1); }),
        perfil("SOMENTE_LEITURA", "Só olha: mapa, dispositivos e redes.", [](int r, int a) { return a == 0 && r <= 2; }),
        perfil("VISITANTE", "Só o mapa.", [](int r, int a) { return a == 0 && r == 0; }),
    };
    // "sem_linha" names a resource that is not in the list above, so the client sees one for which
    // the profiles carry no row.
    return QJsonObject{{"origem", QStringLiteral("tabela")},
                       {"sem_linha", QJsonArray{QStringLiteral("relatorios")}},
                       {"acoes", QJsonArray::fromStringList(acoes)},
                       {"recursos", QJsonArray::fromStringList(recursos)},
                       {"perfis", perfis}};
}

// O estado do histórico: uma manutenção rodando agora, a anterior concluída e
// a agregação por hora atrasada (três horas atrás).
QJsonObject manutencao(bool expurgo)
{
    // The times are worked out again on each call, so the ages stay the same however long the
    // server runs. The last table has an empty oldest date, the case of a table with none to show.
    const QJsonArray tabelas{
        QJsonObject{{"tabela", "HISTORICO_METRICA"}, {"rotulo", "Medições detalhadas"}, {"linhas", 48213377},
                    {"mb", 5123.4}, {"mais_antigo", agoraUtc(-7 * 86400)}},
        QJsonObject{{"tabela", "METRICA_HORA"}, {"rotulo", "Resumo por hora"}, {"linhas", 2207311},
                    {"mb", 301.7}, {"mais_antigo", agoraUtc(-90 * 86400)}},
        QJsonObject{{"tabela", "METRICA_DIA"}, {"rotulo", "Resumo por dia"}, {"linhas", 91533},
                    {"mb", 12.9}, {"mais_antigo", agoraUtc(-400 * 86400)}},
        QJsonObject{{"tabela", "COLETA_EXECUCAO"}, {"rotulo", "Log de coleta"}, {"linhas", 803},
                    {"mb", 0.04}, {"mais_antigo", QString()}},
    };
    // The totals are literals that match the tables above: 5123.4 + 301.7 + 12.9 + 0.04 = 5438.04
    // MB, and the four row counts add up to 50513024. Changing a table means changing them too.
    // The expurgo setting affects just the deleted rows, which drop to 0 when it is off.
    return QJsonObject{
        {"migrado", true},
        {"total_mb", 5438.04},
        {"total_linhas", 50513024},
        {"tabelas", tabelas},
        {"ultima", QJsonObject{{"iniciado_em", agoraUtc(-3 * 3600 - 120)},
                               {"duracao_ms", 48231},
                               {"horas_agregadas", 24},
                               {"dias_agregados", 1},
                               {"linhas_apagadas", expurgo ? 1520331 : 0},
                               {"sucesso", true}}},
        {"em_andamento", QJsonObject{{"iniciado_em", agoraUtc(-95)}, {"etapa", QStringLiteral("agregando horas")}}},
        {"progresso", QJsonObject{{"METRICA_HORA", agoraUtc(-3 * 3600)}}},
    };
}

// A parte "arquivo" de um corpo multipart: (nome do arquivo, conteúdo).
bool lerParteArquivo(const RequisicaoGravada& r, QString* nome, QByteArray* conteudo)
{
    // Walks the parts from one delimiter to the next until it finds the wanted field. It returns
    // false without touching the outputs when the header has no boundary, a part is cut short or
    // the field is absent.
    const QByteArray tipo = r.cabecalho("content-type");
    const int i = tipo.indexOf("boundary=");
    if (i < 0)
        return false;
    // The 9 is the length of "boundary=". An unquoted value is taken up to the end of the header.
    // For a quoted "abc" the closing quote is at 4, so mid(1, 3) leaves abc.
    QByteArray fronteira = tipo.mid(i + 9);
    if (fronteira.startsWith('"'))
        fronteira = fronteira.mid(1, fronteira.indexOf('"', 1) - 1);
    // In the body the boundary appears with two extra hyphens in front.
    const QByteArray separador = "--" + fronteira;
    const QByteArray& corpo = r.corpo;
    int inicio = corpo.indexOf(separador);
    while (inicio >= 0) {
        const int cabecalhosFim = corpo.indexOf("\r\n\r\n", inicio);
        if (cabecalhosFim < 0)
            return false;
        const QByteArray cabecalhos = corpo.mid(inicio, cabecalhosFim - inicio);
        // The line break before a delimiter belongs to the delimiter, so searching with it keeps
        // those two bytes out of the file content.
        const int proximo = corpo.indexOf("\r\n" + separador, cabecalhosFim);
        if (proximo < 0)
            return false;
        if (cabecalhos.contains("name=\"arquivo\"")) {
            // The 10 is the length of the text searched for, up to and including the opening
            // quote. Without a filename the name stays as the caller had it, yet the content is
            // still returned.
            const int f = cabecalhos.indexOf("filename=\"");
            if (f >= 0) {
                const int fim = cabecalhos.indexOf('"', f + 10);
                *nome = QString::fromUtf8(cabecalhos.mid(f + 10, fim - f - 10));
            }
            *conteudo = corpo.mid(cabecalhosFim + 4, proximo - cabecalhosFim - 4);
            return true;
        }
        // Skips the two bytes of the line break to land on the delimiter itself. After the closing
        // one there is normally no further blank line, and the search above ends with false.
        inicio = corpo.indexOf(separador, proximo + 2);
    }
    return false;
}

} // namespace

// Seeds the state and attaches the handlers to the given server. The handlers keep a plain pointer
// to demo, so it must stay at the same address for as long as they can be called.
void registrarDemoAdministracao(ServidorDemo& demo)
{
    auto e = std::make_shared<EstadoAdministracao>();
    semear(*e);
    // A pointer is taken because [=] on the reference would try to copy the whole ServidorDemo
    // instead of referring to it.
    ServidorDemo* d = &demo;
    // Read at each call and not at registration, so the handlers see the current value of
    // m_usuario.
    auto loginAtual = [d] { return d->m_usuario; };
    // The right comes from the logged-in user's data, not from the list in the state. Saving
    // another profile for that account through usuario_salvar.php changes the list but not what
    // these handlers allow.
    auto ehAdministrador = [d] {
        return d->m_dadosUsuario.value(QStringLiteral("permissao")).toString() == QLatin1String("ADMINISTRADOR");
    };
    auto codigoAtual = [d] { return d->m_dadosUsuario.value(QStringLiteral("codigo")).toInt(); };

    // --- Usuários -------------------------------------------------------------

    demo.rotaManipulador(GET, QStringLiteral("/app/usuarios.php"), [=](const RequisicaoGravada&) {
        QJsonArray linhas;
        // as_const keeps the loop from detaching the shared array, which would copy it for a mere
        // read.
        for (const QJsonValue& v : std::as_const(e->usuarios))
            linhas.append(linhaDaLista(v.toObject(), loginAtual()));
        // Tells the client what to offer; the save and delete handlers check the profile again
        // themselves.
        const bool admin = ehAdministrador();
        return ok({{"usuarios", linhas},
                   {"perfis", QJsonArray::fromStringList(PERFIS)},
                   {"acessos_ia", acessosIa()},
                   {"perfis_sem_ia", QJsonArray::fromStringList(PERFIS_SEM_IA)},
                   {"pode", QJsonObject{{"criar", admin}, {"editar", admin}, {"excluir", admin}}}});
    });

    demo.rotaManipulador(GET, QStringLiteral("/app/usuario.php"), [=](const RequisicaoGravada& r) {
        // A missing or non-numeric code becomes 0, which no user has, so it ends in the 404 below.
        const int codigo = QUrlQuery(r.consulta).queryItemValue(QStringLiteral("codigo")).toInt();
        const int i = indiceDoUsuario(e->usuarios, codigo);
        if (i < 0)
            return falha(404, QStringLiteral("Usuário não encontrado."));
        return ok({{"usuario", fichaDoUsuario(e->usuarios.at(i).toObject())}});
    });

    demo.rotaManipulador(POST, QStringLiteral("/app/usuario_salvar.php"), [=](const RequisicaoGravada& r) {
        // The checks all come before the first write, so a refused request leaves the list
        // untouched and does not use up a code.
        if (!ehAdministrador())
            return falha(403, QStringLiteral("Só o administrador grava usuários."));
        const QJsonObject c = r.json();
        const int codigo = c.value(QStringLiteral("codigo")).toInt();
        const QString nome = c.value(QStringLiteral("nome")).toString().trimmed();
        const QString login = c.value(QStringLiteral("usuario")).toString().trimmed();
        const QString senha = c.value(QStringLiteral("senha")).toString();
        if (nome.isEmpty() || login.isEmpty())
            return falha(422, QStringLiteral("Nome e usuário são obrigatórios."));
        if (!PERFIS.contains(c.value(QStringLiteral("permissao")).toString()))
            return falha(422, QStringLiteral("Perfil desconhecido."));
        // A new user, code 0, must bring a password; an edit may leave it empty to keep the old
        // one. Code 0 with "" is refused, code 3 with "" passes, and code 3 with "abc" is refused.
        if ((codigo == 0 || !senha.isEmpty()) && senha.size() < TAMANHO_MINIMO_SENHA)
            return falha(422, QStringLiteral("A senha precisa de pelo menos 8 caracteres."));
        // The user's own row is left out of the comparison, or saving without changing the login
        // would be refused as a duplicate. Inactive accounts still hold their login.
        for (const QJsonValue& v : std::as_const(e->usuarios)) {
            const QJsonObject o = v.toObject();
            if (o.value(QStringLiteral("usuario")).toString() == login && o.value(QStringLiteral("codigo")).toInt() != codigo)
                return falha(409, QStringLiteral("Já existe um usuário com o login “%1”.").arg(login));
        }
        // Stays at -1 for a new user, which later selects append instead of replace.
        const int indice = codigo > 0 ? indiceDoUsuario(e->usuarios, codigo) : -1;
        QJsonObject u;
        if (codigo > 0) {
            if (indice < 0)
                return falha(404, QStringLiteral("Usuário não encontrado."));
            u = e->usuarios.at(indice).toObject();
        } else {
            // Starts from defaults, which the fields sent by the client then overwrite.
            u = usuario(e->proximoCodigo++, "", "", "VISITANTE", "", "CONTA_SISTEMA", true);
            u.insert(QStringLiteral("senha"), senha);
        }
        // Just the fields present in the request are changed, so a partial edit keeps the others.
        // "codigo" is not among them and cannot be altered by the client.
        for (const char* k : {"nome", "usuario", "email", "telefone", "permissao", "personalidade", "acesso_ia",
                              "nimbra_usuario", "nimbra_modelo"}) {
            if (c.contains(QLatin1String(k)))
                u.insert(QLatin1String(k), c.value(QLatin1String(k)).toString().trimmed());
        }
        // Handled apart because it is a boolean. toBool() gives false for a number, so it must
        // arrive as true or false, not as 1 or 0 like the switches of the settings.
        if (c.contains(QStringLiteral("ativo")))
            u.insert(QStringLiteral("ativo"), c.value(QStringLiteral("ativo")).toBool());
        if (!senha.isEmpty())
            u.insert(QStringLiteral("senha"), senha);
        // Unlike the login password, an empty value sent here is stored and so clears the AI
        // password. Leaving the key out keeps it. It is not trimmed, since spaces may belong to
        // it.
        if (c.contains(QStringLiteral("nimbra_senha")))
            u.insert(QStringLiteral("nimbra_senha"), c.value(QStringLiteral("nimbra_senha")).toString());
        if (indice >= 0)
            e->usuarios.replace(indice, u);
        else
            e->usuarios.append(u);
        return ok({{"codigo", u.value(QStringLiteral("codigo"))}});
    });

    demo.rotaManipulador(POST, QStringLiteral("/app/usuario_excluir.php"), [=](const RequisicaoGravada& r) {
        if (!ehAdministrador())
            return falha(403, QStringLiteral("Só o administrador desativa contas."));
        const int codigo = r.json().value(QStringLiteral("codigo")).toInt();
        const int indice = indiceDoUsuario(e->usuarios, codigo);
        if (indice < 0)
            return falha(404, QStringLiteral("Usuário não encontrado."));
        QJsonObject u = e->usuarios.at(indice).toObject();
        // Without this check the logged-in user could deactivate the account in use.
        if (u.value(QStringLiteral("usuario")).toString() == loginAtual())
            return falha(409, QStringLiteral("A própria conta não se desativa."));
        // The record stays in the list, so the account can be reactivated through
        // usuario_salvar.php.
        u.insert(QStringLiteral("ativo"), false);
        e->usuarios.replace(indice, u);
        return ok();
    });

    demo.rotaManipulador(GET, QStringLiteral("/app/permissoes.php"),
                         [](const RequisicaoGravada&) { return ok(matriz()); });

    // --- Configurações e conta de IA do sistema ---------------------------------

    demo.rotaManipulador(GET, QStringLiteral("/app/configuracoes.php"), [=](const RequisicaoGravada&) {
        // Works on a copy, so the keys added for the reply do not end up in the stored settings.
        QJsonObject c = e->configuracoes;
        c.insert(QStringLiteral("nimbra_disponivel"), true);
        c.insert(QStringLiteral("nimbra_senha_configurada"), !e->senhaNimbraSistema.isEmpty());
        c.insert(QStringLiteral("usuario_gerencia_dispositivo_mapa_disponivel"), true);
        return ok({{"pode_editar", ehAdministrador()}, {"configuracoes", c}});
    });

    demo.rotaManipulador(POST, QStringLiteral("/app/configuracoes_salvar.php"), [=](const RequisicaoGravada& r) {
        if (!ehAdministrador())
            return falha(403, QStringLiteral("Só o administrador grava as configurações."));
        const QJsonObject c = r.json();
        // A missing value reads as 0 and is refused, so a save must carry this field even when
        // other settings are being changed. The limit of 1440 minutes is one day.
        const int sessao = c.value(QStringLiteral("timeout_sessao_min")).toInt();
        if (sessao < 1 || sessao > 1440)
            return falha(422, QStringLiteral("Timeout de sessão fora da faixa (1 a 1440 min)."));
        // Keys are stored as they come, without a list of known ones, and the ones not sent keep
        // their value. An unknown key would come back in the next read.
        for (auto it = c.constBegin(); it != c.constEnd(); ++it) {
            // Storing it here would send the password back in clear with the settings; it is
            // handled after the loop.
            if (it.key() == QLatin1String("nimbra_senha"))
                continue;
            // Os interruptores chegam como 1 e 0; a resposta os devolve como booleanos.
            const bool interruptor = it.key() == QLatin1String("expurgo_ativo") || it.key().startsWith(QLatin1String("vigia_ia"))
                || it.key() == QLatin1String("vigia_ativo") || it.key() == QLatin1String("usuario_gerencia_dispositivo_mapa");
            // The prefix covers both vigia_ia permissions but not vigia_intervalo_min, which has
            // to stay a number. toInt() reads JSON numbers, so 1 becomes true and 0 becomes false.
            e->configuracoes.insert(it.key(), interruptor ? QJsonValue(it.value().toInt() != 0) : it.value());
        }
        const QString senha = c.value(QStringLiteral("nimbra_senha")).toString();
        // An empty password means no change, so this route replaces the stored one but does not
        // clear it.
        if (!senha.isEmpty())
            e->senhaNimbraSistema = senha;
        return ok();
    });

    demo.rotaManipulador(GET, QStringLiteral("/app/modelos_motor.php"), [=](const RequisicaoGravada&) {
        // Saving the settings with an empty account name is enough to make the client see the case
        // with no models.
        if (e->configuracoes.value(QStringLiteral("nimbra_usuario")).toString().isEmpty())
            return ok({{"modelos", QJsonArray()},
                       {"aviso", QStringLiteral("A conta do sistema não está configurada: sem modelos.")}});
        return ok({{"modelos", QJsonArray::fromStringList(MODELOS)}, {"aviso", QString()}});
    });

    demo.rotaManipulador(GET, QStringLiteral("/app/manutencao.php"), [=](const RequisicaoGravada&) {
        return ok(manutencao(e->configuracoes.value(QStringLiteral("expurgo_ativo")).toBool(true)));
    });

    // --- Senha e conta de IA de quem entrou -------------------------------------

    demo.rotaManipulador(POST, QStringLiteral("/app/minha_senha.php"), [=](const RequisicaoGravada& r) {
        const QJsonObject c = r.json();
        // The account is looked up before the passwords are compared, so a login whose code is not
        // in the list gets 404 even with the right password.
        const int indice = indiceDoUsuario(e->usuarios, codigoAtual());
        if (indice < 0)
            return falha(404, QStringLiteral("Usuário não encontrado."));
        // Quem entrou usa a senha do login de demonstração, não a da lista.
        const QString atual = d->m_senha;
        const QString nova = c.value(QStringLiteral("senha_nova")).toString();
        if (c.value(QStringLiteral("senha_atual")).toString() != atual)
            return falha(403, QStringLiteral("A senha atual não confere."));
        // A short password and a confirmation that differs share one reply.
        if (nova.size() < TAMANHO_MINIMO_SENHA || nova != c.value(QStringLiteral("senha_confirma")).toString())
            return falha(422, QStringLiteral("A nova senha não vale."));
        QJsonObject u = e->usuarios.at(indice).toObject();
        u.insert(QStringLiteral("senha"), nova);
        e->usuarios.replace(indice, u);
        // The new password goes to three places: the list, m_senha and the server's own user. The
        // check above compares with m_senha, so leaving it out would make the next change ask for
        // the old password.
        d->m_senha = nova;
        d->m_servidor.definirUsuario(loginAtual(), nova, d->m_dadosUsuario);
        return ok();
    });

    // Shared by the read and the save so both reply in the same shape. With no matching user it
    // works from an empty object: editing is denied, no password is reported and the label falls
    // back to the system account.
    auto minhaConta = [=]() {
        const int i = indiceDoUsuario(e->usuarios, codigoAtual());
        const QJsonObject eu = i >= 0 ? e->usuarios.at(i).toObject() : QJsonObject();
        const QString acesso = eu.value(QStringLiteral("acesso_ia")).toString();
        QJsonArray modelos = QJsonArray::fromStringList(MODELOS);
        return QJsonObject{{"pode_editar", acesso == QLatin1String("CONTA_PROPRIA")},
                           {"acesso_ia_rotulo", rotuloAcesso(acesso)},
                           {"senha_configurada", !eu.value(QStringLiteral("nimbra_senha")).toString().isEmpty()},
                           {"usuario", eu.value(QStringLiteral("nimbra_usuario"))},
                           {"modelo", eu.value(QStringLiteral("nimbra_modelo"))},
                           {"modelos", modelos},
                           {"aviso", QStringLiteral("O modelo nimbra-2-legado sai da conta em janeiro.")}};
    };
    demo.rotaManipulador(GET, QStringLiteral("/app/minha_conta_ia.php"),
                         [=](const RequisicaoGravada&) { return ok({{"conta", minhaConta()}}); });
    demo.rotaManipulador(POST, QStringLiteral("/app/minha_conta_ia_salvar.php"), [=](const RequisicaoGravada& r) {
        const QJsonObject c = r.json();
        const int indice = indiceDoUsuario(e->usuarios, codigoAtual());
        if (indice < 0)
            return falha(404, QStringLiteral("Usuário não encontrado."));
        QJsonObject u = e->usuarios.at(indice).toObject();
        // Both fields are written even when absent from the request, which leaves them empty;
        // usuario_salvar.php, in contrast, keeps absent fields.
        u.insert(QStringLiteral("nimbra_usuario"), c.value(QStringLiteral("nimbra_usuario")).toString().trimmed());
        u.insert(QStringLiteral("nimbra_modelo"), c.value(QStringLiteral("nimbra_modelo")).toString());
        // The client is told just whether a password exists, so an empty one here means keep it
        // and not erase it.
        if (!c.value(QStringLiteral("nimbra_senha")).toString().isEmpty())
            u.insert(QStringLiteral("nimbra_senha"), c.value(QStringLiteral("nimbra_senha")).toString());
        e->usuarios.replace(indice, u);
        // Built after the replace, so the reply already shows what was saved.
        return ok({{"conta", minhaConta()}});
    });

    // --- Backups ---------------------------------------------------------------

    // Termina o backup pedido quando o tempo dele chegou.
    auto andarBackup = [=]() -> QString {
        // With nothing in progress, the answer depends on whether an error text is stored. No
        // timer runs: the stage is worked out from the elapsed time whenever backup.php is read.
        if (e->backupPedidoEm == 0)
            return e->ultimoErroBackup.isEmpty() ? QStringLiteral("CONCLUIDO") : QStringLiteral("ERRO");
        const qint64 passou = QDateTime::currentMSecsSinceEpoch() - e->backupPedidoEm;
        if (passou < PENDENTE_MS)
            return QStringLiteral("PENDENTE");
        if (passou < PRONTO_MS)
            return QStringLiteral("PROCESSANDO");
        const QDateTime agora = QDateTime::currentDateTimeUtc();
        // With history the file has 5 * 1048576 + 4321 = 5247201 bytes, without it 180000, so the
        // choice shows in the size. The current time is the seed, which makes files from different
        // seconds differ.
        Backup novo{QStringLiteral("zarn_%1.ZRB").arg(agora.toString(QStringLiteral("yyyy-MM-dd_HHmmss"))),
                    agora.toString(Qt::ISODate), 0, QStringLiteral("noc-central"), e->backupComHistorico,
                    e->backupComSenha, false,
                    conteudoBackup(e->backupComHistorico ? 5 * 1048576 + 4321 : 180000, quint32(agora.toSecsSinceEpoch()))};
        // Goes to the front, so the newest backup is the first one listed.
        e->backups.prepend(novo);
        // Must be cleared here: otherwise the next read would create the same backup again, and
        // backup_gerar.php would keep refusing new ones.
        e->backupPedidoEm = 0;
        return QStringLiteral("CONCLUIDO");
    };

    demo.rotaManipulador(GET, QStringLiteral("/app/backup.php"), [=](const RequisicaoGravada&) {
        // Has to run before the list is built, since it may add the finished file. The other way
        // round, the client could see CONCLUIDO without the new backup in the list.
        const QString status = andarBackup();
        QJsonArray lista;
        for (const Backup& b : std::as_const(e->backups)) {
            QJsonObject o{{"arquivo", b.arquivo},
                          {"servidor", b.servidor},
                          {"com_historico", b.comHistorico},
                          {"com_senha", b.comSenha},
                          {"bytes", double(b.bytes.size())}};
            // Each optional key appears just when it has something to say, so the client has to
            // cope with entries lacking either date.
            if (!b.geradoEm.isEmpty())
                o.insert(QStringLiteral("gerado_em"), b.geradoEm);
            if (b.modificadoEm > 0)
                o.insert(QStringLiteral("modificado_em"), double(b.modificadoEm));
            if (b.invalido)
                o.insert(QStringLiteral("invalido"), true);
            lista.append(o);
        }
        QJsonObject estado{{"status", status}};
        if (status == QLatin1String("ERRO"))
            estado.insert(QStringLiteral("erro"), e->ultimoErroBackup);
        return ok({{"pasta", PASTA_BACKUPS}, {"pasta_gravavel", true}, {"estado", estado}, {"backups", lista}});
    });

    demo.rotaManipulador(POST, QStringLiteral("/app/backup_gerar.php"), [=](const RequisicaoGravada& r) {
        // The mark is cleared by a read of backup.php after the 7000 ms, not by time alone. Asking
        // again 10 seconds later without that read still gives 409.
        if (e->backupPedidoEm != 0)
            return falha(409, QStringLiteral("Já há um backup sendo gerado."));
        const QJsonObject c = r.json();
        e->backupComHistorico = c.value(QStringLiteral("com_historico")).toBool();
        // Just the fact that a password was sent is kept; the password itself is dropped and does
        // not affect the bytes.
        e->backupComSenha = !c.value(QStringLiteral("senha")).toString().isEmpty();
        e->backupPedidoEm = QDateTime::currentMSecsSinceEpoch();
        e->ultimoErroBackup.clear();
        return ok();
    });

    demo.rotaManipulador(POST, QStringLiteral("/app/backup_excluir.php"), [=](const RequisicaoGravada& r) {
        const QString nome = r.json().value(QStringLiteral("arquivo")).toString();
        for (int i = 0; i < e->backups.size(); ++i) {
            if (e->backups.at(i).arquivo == nome) {
                // The size is read before removal because the entry is gone afterwards. The reply
                // tells how many bytes were freed.
                const qint64 bytes = e->backups.at(i).bytes.size();
                e->backups.removeAt(i);
                return ok({{"bytes", double(bytes)}});
            }
        }
        return falha(404, QStringLiteral("Arquivo não encontrado."));
    });

    demo.rotaManipulador(GET, QStringLiteral("/app/backup_baixar.php"), [=](const RequisicaoGravada& r) {
        // Full decoding turns percent sequences back into characters, so a name with spaces and
        // accents such as "migração antiga.ZRB" can match the stored one.
        const QString nome = QUrlQuery(r.consulta).queryItemValue(QStringLiteral("arquivo"), QUrl::FullyDecoded);
        for (const Backup& b : std::as_const(e->backups)) {
            if (b.arquivo == nome)
                return RespostaRoteirizada::bruto(b.bytes, 200, "application/octet-stream");
        }
        return falha(404, QStringLiteral("Arquivo não encontrado."));
    });

    demo.rotaManipulador(POST, QStringLiteral("/app/backup_enviar.php"), [=](const RequisicaoGravada& r) {
        QString nome;
        QByteArray conteudo;
        if (!lerParteArquivo(r, &nome, &conteudo))
            return falha(400, QStringLiteral("Nenhum arquivo no campo “arquivo”."));
        // Looks at the first bytes and not at the file extension. The refusal passes no status and
        // has no "mensagem", so the client has to go by the "ok" field.
        if (!conteudo.startsWith(ASSINATURA))
            return RespostaRoteirizada::json({{"ok", false}, {"erro", QStringLiteral("Não é um arquivo .ZRB.")}});
        // The last section drops any folders in the sent name: pasta/a.ZRB is stored as enviado_,
        // the UTC time and a.ZRB. Giving both values in one arg() call keeps a "%1" inside the
        // file name from being replaced.
        const QString guardado = QStringLiteral("enviado_%1_%2")
                                     .arg(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd_HHmmss")),
                                          nome.section(QLatin1Char('/'), -1));
        // The generation time stays empty and the arrival time is recorded instead, so the list
        // shows "modificado_em" for uploads.
        e->backups.prepend(Backup{guardado, QString(), QDateTime::currentSecsSinceEpoch(), QString(), false, false,
                                  false, conteudo});
        // The command is just text for the client to show; nothing is run here.
        return ok({{"arquivo", guardado},
                   {"comando", QStringLiteral("zarn_daemons restaurar %1/%2").arg(PASTA_BACKUPS, guardado)}});
    });

    // --- "Mostrar" das senhas da IA ----------------------------------------------

    // A senha da conta da IA de um usuário: o próprio usuário vê a sua, o
    // administrador vê a de qualquer um.
    demo.definirCredencial(QStringLiteral("usuario.nimbra_senha"), [=](const RequisicaoGravada&, int codigo) {
        // The user's own code is enough whatever the profile; other codes need the administrator.
        if (codigo != codigoAtual() && !ehAdministrador())
            return falha(403, QStringLiteral("Só o administrador vê a senha de outro usuário."));
        const int i = indiceDoUsuario(e->usuarios, codigo);
        if (i < 0)
            return falha(404, QStringLiteral("Usuário não encontrado."));
        // Here the password goes out in clear, unlike in the user record. A user without one still
        // gets a successful reply, with "configurado" false and an empty value.
        const QString senha = e->usuarios.at(i).toObject().value(QStringLiteral("nimbra_senha")).toString();
        return ok({{"configurado", !senha.isEmpty()}, {"valor", senha}});
    });
    // There is one system account, so the code received is ignored and the profile alone decides.
    demo.definirCredencial(QStringLiteral("nimbra.senha"), [=](const RequisicaoGravada&, int) {
        if (!ehAdministrador())
            return falha(403, QStringLiteral("Só o administrador vê a senha da conta do sistema."));
        return ok({{"configurado", !e->senhaNimbraSistema.isEmpty()}, {"valor", e->senhaNimbraSistema}});
    });
}

} // namespace zarn::teste
