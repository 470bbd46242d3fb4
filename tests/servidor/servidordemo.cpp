/*
 * Answers the client's HTTP routes from a network map and a device register kept in memory and
 * loaded from bundled JSON samples. The constructor loads both, recounts the rooms, notes the
 * highest code of four lists, builds the simulation, sets the login and then registers the routes.
 * An editing handler reads the request, refuses bad input before storing anything, changes a copy
 * of the JSON and writes it back into m_mapa. Changes to devices and links also go to m_simulacao,
 * which supplies status, metrics and traffic, so map and simulation must be updated together.
 */
#include "servidor/servidordemo.h"
#include "servidor/rotasdemo.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSysInfo>
#include <QUrlQuery>
#include <algorithm>
#include <cmath>
#include <functional>

namespace zarn::teste {

namespace {

using L = QLatin1String;

// Largest x and y on the map. salvarPosicao refuses a value beyond it, while coordenada pulls the
// value back to it.
constexpr double LIMITE_MAPA = 20000;

// The status tells the kind of refusal: 400 for a request that cannot be accepted as sent, 404 for
// something that is not there. The message is the text a person reads.
RespostaRoteirizada falha(int status, const QString& mensagem)
{
    return RespostaRoteirizada::json(QJsonObject{{"ok", false}, {"mensagem", mensagem}}, status);
}

// Wall-clock time in milliseconds since the epoch. The listing handlers read it once and reuse it,
// so the devices of one reply are described at the same instant.
qint64 agoraMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// Inteiro positivo da consulta; 0 quando falta ou não é número.
int inteiroDaConsulta(const QUrlQuery& q, const QString& chave)
{
    bool ok = false;
    const int n = q.queryItemValue(chave).toInt(&ok);
    // Zero and negative numbers collapse to 0 as well, so callers can take 0 as "not given":
    // "codigo=-3", "codigo=abc" and a missing key end the same way.
    return ok && n > 0 ? n : 0;
}

// Troca o item de uma lista do mapa cujo campo chave vale codigo.
bool alterarItem(QJsonObject& mapa, const QString& lista, const QString& chave, int codigo,
                 const std::function<void(QJsonObject&)>& mudar)
{
    // QJsonObject and QJsonArray are values, so m and itens are copies. The change has to be
    // written back level by level, item into list, list into "mapa", "mapa" into the root; leaving
    // one step out would lose the edit.
    QJsonObject m = mapa.value(L("mapa")).toObject();
    QJsonArray itens = m.value(lista).toArray();
    for (qsizetype i = 0; i < itens.size(); ++i) {
        QJsonObject item = itens.at(i).toObject();
        // The isDouble test matters because toInt() gives 0 for a missing or textual value, which
        // would make such an item match code 0. The search stops at the first match, and without
        // one nothing is written and the result is false.
        if (!item.value(chave).isDouble() || item.value(chave).toInt() != codigo)
            continue;
        mudar(item);
        itens.replace(i, item);
        m.insert(lista, itens);
        mapa.insert(QStringLiteral("mapa"), m);
        return true;
    }
    return false;
}

// "SIM"/"NAO" do diálogo de gráficos, ou booleano.
bool lerSimNao(const QJsonValue& v, bool& saida)
{
    if (v.isBool()) {
        saida = v.toBool();
        return true;
    }
    // The texts are compared exactly, so "sim" is refused. saida is written only on success, which
    // lets a caller's starting value survive a refusal.
    if (v.toString() == L("SIM") || v.toString() == L("NAO")) {
        saida = v.toString() == L("SIM");
        return true;
    }
    return false;
}

// Marcação da aparência: booleano, "1"/"0" (o diálogo manda assim) ou "SIM"/"NAO".
bool lerMarcacao(const QJsonValue& v, bool& saida)
{
    // Tries the digit texts first and leaves the rest to lerSimNao. A JSON number 1 is neither
    // text nor boolean, so both refuse it.
    if (v.toString() == L("1") || v.toString() == L("0")) {
        saida = v.toString() == L("1");
        return true;
    }
    return lerSimNao(v, saida);
}

// Inteiro dentro da faixa, como número ou como texto de dígitos.
bool lerInteiroPrefs(const QJsonValue& v, double minimo, double maximo, double& saida)
{
    // The value stays a double because salvarPrefs allows up to 1e12, more than a 32-bit int
    // holds. The text "40" gives 40 and "4.5" fails in toLongLong, while a JSON 4.5 passes
    // isDouble and is refused by the comparison with floor.
    bool ok = v.isDouble();
    double n = v.toDouble();
    if (v.isString())
        n = double(v.toString().toLongLong(&ok));
    if (!ok || n != std::floor(n) || n < minimo || n > maximo)
        return false;
    saida = n;
    return true;
}


// Inteiro do corpo: número inteiro ou texto de dígitos (o cliente manda alguns tamanhos como texto).
bool inteiroDe(const QJsonValue& v, int& saida)
{
    if (v.isDouble()) {
        const double d = v.toDouble();
        // The 1e9 limit keeps the conversion to int within range: 2.5 and 3e9 are refused, 12
        // passes. On failure saida is left untouched, and callers that ignore the result count on
        // the 0 they put there beforehand.
        if (d != std::floor(d) || std::fabs(d) > 1e9)
            return false;
        saida = int(d);
        return true;
    }
    if (v.isString()) {
        bool ok = false;
        const int n = v.toString().trimmed().toInt(&ok);
        if (ok)
            saida = n;
        return ok;
    }
    return false;
}

// Índice de interface como texto, venha número ou texto.
QString textoDoIndice(const QJsonValue& v)
{
    // Gives both forms one spelling, so 7 and " 7 " become "7" and can be compared as text. A null
    // value becomes empty, which salvarAparenciaEnlace takes as the order to stop monitoring.
    if (v.isDouble())
        return QString::number(qint64(v.toDouble()));
    return v.toString().trimmed();
}

// Wants # and six hexadecimal digits, so #fff and colour names fail. Upper and lower case both
// pass; the callers store the value in lower case to keep one spelling in the map.
bool corValida(const QString& cor)
{
    static const QRegularExpression hex(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    return hex.match(cor).hasMatch();
}

// Valor de um catálogo do mapa: lista de {rotulo, valor} ou de textos.
bool emCatalogo(const QJsonObject& catalogos, const QString& nome, const QString& valor)
{
    // An unknown catalog name reads as an empty list and therefore accepts nothing. The comparison
    // is case-sensitive and looks at "valor", not at the label shown to the user.
    for (const auto& v : catalogos.value(nome).toArray()) {
        if ((v.isString() ? v.toString() : v.toObject().value(L("valor")).toString()) == valor)
            return true;
    }
    return false;
}

// Ponta de enlace como o mapa a escreve: número é dispositivo, "obj:N" é objeto.
QJsonValue pontaDoTipo(const QString& tipo, int codigo)
{
    // Undefined marks an unusable end, which salvarEnlace and religarEnlace turn into a 400. A
    // field that inteiroDe could not read arrives here as 0 and takes the same way out. With code
    // 5, DISPOSITIVO gives the number 5 and OBJETO gives "obj:5".
    if (codigo <= 0)
        return QJsonValue::Undefined;
    if (tipo == L("DISPOSITIVO"))
        return codigo;
    if (tipo == L("OBJETO"))
        return QStringLiteral("obj:%1").arg(codigo);
    return QJsonValue::Undefined;
}

bool mesmaPonta(const QJsonValue& a, const QJsonValue& b)
{
    // Ends of different JSON types do not match, so device 5 and "obj:5" are two different items
    // although they share the number.
    if (a.isDouble() && b.isDouble())
        return a.toInt() == b.toInt();
    return a.isString() && b.isString() && a.toString() == b.toString();
}

bool pontaEhDispositivo(const QJsonValue& ponta, int codigo)
{
    // The type has to be tested too, because toInt() on "obj:5" gives 0 and would equal a code
    // that was never filled in.
    return ponta.isDouble() && ponta.toInt() == codigo;
}

int coordenada(double v)
{
    // Rounds and then clamps: 12.6 becomes 13, -4 becomes 0 and 25000 becomes 20000. Used for
    // copies and objects, so that a paste near the edge lands on the map instead of being refused.
    return int(qBound(0.0, std::round(v), LIMITE_MAPA));
}

// Cor, tamanho e imagem, comuns a dispositivos e objetos; só mexe no que veio.
// Devolve a recusa, ou vazio quando tudo valeu.
QString aplicarAparencia(QJsonObject& item, const QJsonObject& corpo, const QJsonObject& catalogos)
{
    // item is changed field by field as the checks go on, so a refusal further down can leave it
    // half changed. Callers must pass a copy and store it only when the returned text is empty.
    // For colour, image and image position, an empty text removes the field, while an absent key
    // leaves it alone.
    if (corpo.contains(L("cor"))) {
        const QString cor = corpo.value(L("cor")).toString();
        if (cor.isEmpty())
            item.remove(QStringLiteral("cor"));
        else if (corValida(cor))
            item.insert(QStringLiteral("cor"), cor.toLower());
        else
            return QStringLiteral("Cor inválida: use #RRGGBB.");
    }
    for (const char* chave : {"larg", "alt"}) {
        const QString k = QLatin1String(chave);
        if (!corpo.contains(k))
            continue;
        int n = 0;
        // Since 0 is taken as "remove" just below, the values that get stored run from 1 to 2000.
        // Text digits such as "120" are valid too.
        if (!inteiroDe(corpo.value(k), n) || n < 0 || n > 2000)
            return QStringLiteral("Tamanho inválido.");
        // Zero é o tamanho do tipo.
        if (n == 0)
            item.remove(k);
        else
            item.insert(k, n);
    }
    if (corpo.contains(L("imagem"))) {
        const QString imagem = corpo.value(L("imagem")).toString();
        if (imagem.isEmpty())
            item.remove(QStringLiteral("imagem"));
        else if (emCatalogo(catalogos, QStringLiteral("imagens"), imagem))
            item.insert(QStringLiteral("imagem"), imagem);
        else
            return QStringLiteral("Imagem desconhecida: “%1”.").arg(imagem);
    }
    if (corpo.contains(L("imagem_pos"))) {
        const QString pos = corpo.value(L("imagem_pos")).toString();
        if (pos.isEmpty())
            item.remove(QStringLiteral("imagem_pos"));
        else if (emCatalogo(catalogos, QStringLiteral("posicoes_imagem"), pos))
            item.insert(QStringLiteral("imagem_pos"), pos);
        else
            return QStringLiteral("Posição de imagem desconhecida: “%1”.").arg(pos);
    }
    if (corpo.contains(L("imagem_escala"))) {
        int n = 0;
        // Unlike the sizes, the scale has no value that removes it: 0 and an empty text are
        // refused like any other number outside 10 to 400.
        if (!inteiroDe(corpo.value(L("imagem_escala")), n) || n < 10 || n > 400)
            return QStringLiteral("Escala da imagem inválida.");
        item.insert(QStringLiteral("imagem_escala"), n);
    }
    if (corpo.contains(L("so_imagem"))) {
        bool b = false;
        if (!lerMarcacao(corpo.value(L("so_imagem")), b))
            return QStringLiteral("Valor inválido em “so_imagem”.");
        item.insert(QStringLiteral("so_imagem"), b);
    }
    return {};
}

// Categoria da interface pelo nome, como o Coletor classifica.
QString categoriaDaInterface(const QString& nome)
{
    // The order decides between overlapping names. The dot is looked for first, so "ether1.20" is
    // a VLAN and not ETHERNET. "br" covers both "bridge1" and "br-lan", and a name such as "pon3"
    // matches nothing and ends as OUTRA.
    auto comeca = [&nome](const char* p) { return nome.startsWith(QLatin1String(p)); };
    if (comeca("vlan") || nome.contains(QLatin1Char('.')))
        return QStringLiteral("VLAN");
    if (comeca("ether") || comeca("eth") || comeca("sfp") || comeca("ge-") || comeca("xe-"))
        return QStringLiteral("ETHERNET");
    if (comeca("wlan"))
        return QStringLiteral("WIRELESS");
    if (comeca("pppoe"))
        return QStringLiteral("PPPOE");
    if (comeca("wg") || comeca("ovpn") || comeca("tun"))
        return QStringLiteral("VPN");
    if (nome == L("lo"))
        return QStringLiteral("LOOPBACK");
    if (comeca("bond") || comeca("br") || comeca("docker"))
        return QStringLiteral("VIRTUAL");
    return QStringLiteral("OUTRA");
}

double velocidadeDaInterface(const QString& nome, const QString& tipoDispositivo)
{
    // Nominal speed in bits per second, taken from the name prefix: "ether1" gives 1e9, or 1
    // Gbit/s, and "sfp-sfpplus1" gives 1e10. A wireless port also depends on the device type. Zero
    // stands for no fixed speed, as with VLANs, and interfacesAoVivo then assumes a ceiling of its
    // own.
    auto comeca = [&nome](const char* p) { return nome.startsWith(QLatin1String(p)); };
    if (comeca("sfp") || comeca("xe-"))
        return 1e10;
    if (comeca("ether") || comeca("eth") || comeca("ge-"))
        return 1e9;
    if (comeca("wlan"))
        return tipoDispositivo == L("RADIO") ? 4.5e8 : 3e8;
    if (comeca("bond"))
        return 2e9;
    if (comeca("pon"))
        return 2.5e9;
    return 0;
}

// A saída de um ping feito no equipamento, no formato do Linux.
QStringList saidaDoPing(const QString& destino, int contagem, quint32 semente)
{
    // The seed settles losses and times, so the same target, count and seed give the same text
    // again.
    QRandomGenerator sorte(semente);
    static const QRegularExpression privado(
        QStringLiteral(R"(^(10\.|192\.168\.|172\.(1[6-9]|2\d|3[01])\.|127\.|localhost))"));
    // Private and local targets get a base between 0.4 and 1.9 ms, the others between 9 and 31 ms.
    // The base also picks the TTL printed below: 64 when it is under 5, otherwise 117.
    const double base = privado.match(destino).hasMatch() ? 0.4 + sorte.generateDouble() * 1.5
                                                          : 9 + sorte.generateDouble() * 22;
    QStringList linhas{QStringLiteral("PING %1 (%1) 56(84) bytes of data.").arg(destino)};
    QList<double> tempos;
    // Losses happen only with 8 packets or more, with a chance of 1 in 20 for each, so the default
    // count of 4 always comes back whole. A lost packet prints no line but uses up its number,
    // which leaves a gap in icmp_seq.
    for (int i = 1; i <= contagem; ++i) {
        // De vez em quando um pacote se perde no caminho.
        if (contagem >= 8 && sorte.bounded(20) == 0)
            continue;
        // Each answer lies between 0.85 and 1.20 times the base; a base of 10 ms gives 8.5 to 12
        // ms.
        const double t = base * (0.85 + sorte.generateDouble() * 0.35);
        tempos.append(t);
        linhas << QStringLiteral("64 bytes from %1: icmp_seq=%2 ttl=%3 time=%4 ms")
                      .arg(destino)
                      .arg(i)
                      .arg(base < 5 ? 64 : 117)
                      .arg(t, 0, 'f', t < 10 ? 2 : 1);
    }
    linhas << QString() << QStringLiteral("--- %1 ping statistics ---").arg(destino);
    // contagem must be at least 1, since the percentage divides by it; enfileirarComando checks
    // that beforehand. The division is between integers, so 1 lost in 30 shows 3%. The total time
    // counts about a second between packets: 4 packets give 3003 ms plus 0 to 8.
    const int perdidos = contagem - int(tempos.size());
    linhas << QStringLiteral("%1 packets transmitted, %2 received, %3% packet loss, time %4ms")
                  .arg(contagem)
                  .arg(tempos.size())
                  .arg(perdidos * 100 / contagem)
                  .arg((contagem - 1) * 1001 + int(sorte.bounded(9)));
    // With no answer at all there is nothing to sum up. Leaving the line out also avoids first()
    // on an empty list and a division by zero.
    if (!tempos.isEmpty()) {
        double minimo = tempos.first(), maximo = tempos.first(), soma = 0;
        for (double t : tempos) {
            minimo = qMin(minimo, t);
            maximo = qMax(maximo, t);
            soma += t;
        }
        const double media = soma / double(tempos.size());
        // The last figure is the mean distance from the average: times of 1 and 3 ms give an
        // average of 2 and a deviation of 1.
        double desvio = 0;
        for (double t : tempos)
            desvio += std::fabs(t - media);
        desvio /= double(tempos.size());
        linhas << QStringLiteral("rtt min/avg/max/mdev = %1/%2/%3/%4 ms")
                      .arg(minimo, 0, 'f', 3)
                      .arg(media, 0, 'f', 3)
                      .arg(maximo, 0, 'f', 3)
                      .arg(desvio, 0, 'f', 3);
    }
    return linhas;
}

} // namespace

ServidorDemo::ServidorDemo(QObject* pai) : QObject(pai), m_servidor(this)
{
    m_mapa = lerAmostraJson(QStringLiteral("mapa.json"));
    m_cadastro = lerAmostraJson(QStringLiteral("dispositivos.json"));
    recontarSalas();
    // Objects are numbered by "id" because their "codigo" holds text such as "obj:7", which
    // toInt() would read as 0. An empty list leaves 0 here, so its first new item gets code 1.
    const QList<QPair<QString, QString>> listas{{QStringLiteral("dispositivos"), QStringLiteral("codigo")},
                                                {QStringLiteral("objetos"), QStringLiteral("id")},
                                                {QStringLiteral("conexoes"), QStringLiteral("codigo")},
                                                {QStringLiteral("redeConexoes"), QStringLiteral("codigo")}};
    for (const auto& [nome, chave] : listas) {
        int maior = 0;
        for (const auto& v : lista(nome))
            maior = qMax(maior, v.toObject().value(chave).toInt());
        m_ultimoCodigo.insert(nome, maior);
    }

    // Needs the map and the register already loaded, since the simulated devices and links come
    // from them.
    m_simulacao.montar(m_mapa, m_cadastro, agoraMs());
    definirLogin(QStringLiteral("demo"), QStringLiteral("demo"));
    registrarRotas();
}

void ServidorDemo::definirLogin(const QString& usuario, const QString& senha)
{
    // The previous login is removed before the new one is set, so changing the user does not leave
    // the old name registered beside it. On the first call there is no name to remove.
    if (!m_usuario.isEmpty())
        m_servidor.removerUsuario(m_usuario);
    m_usuario = usuario;
    m_senha = senha;
    // The profile is read from the sample again at each change and only the login name is
    // replaced. The copy in m_dadosUsuario is what inventario consults for the permission.
    QJsonObject dados = lerAmostraJson(QStringLiteral("usuario_demo.json"));
    dados.insert(QStringLiteral("usuario"), usuario);
    m_dadosUsuario = dados;
    m_servidor.definirUsuario(usuario, senha, dados);
}

bool ServidorDemo::iniciar(const QHostAddress& endereco, quint16 porta)
{
    return m_servidor.iniciar(endereco, porta);
}

void ServidorDemo::definirVersaoApp(const QString& versao)
{
    m_versaoApp = versao.trimmed();
}

bool ServidorDemo::definirPacote(const QString& caminho, QString* erro)
{
    // The file is read whole, so what is served no longer depends on the disk afterwards. When it
    // cannot be opened, the package and hash of an earlier call stay in force, and erro may be
    // null if the caller does not want the reason.
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly)) {
        if (erro)
            *erro = arquivo.errorString();
        return false;
    }
    m_pacote = arquivo.readAll();
    // A filled hash is also the sign that a package is published: the download route and versoes
    // both test it. Even a file of zero bytes has a hash, so it counts as published.
    m_pacoteSha256 = QString::fromLatin1(QCryptographicHash::hash(m_pacote, QCryptographicHash::Sha256).toHex());
    return true;
}

QString ServidorDemo::plataformaLocal()
{
    // As mesmas regras do cliente: é por esta chave que ele escolhe o download.
    const QString sistema = QSysInfo::productType();
    // The processor name completes the key except on macOS, which has a single download, and on
    // Windows, which has two fixed keys. On Linux productType() names the distribution, so none of
    // the tests match and the last line answers: Ubuntu on arm64 gives "linux-arm64".
    QString cpu = QSysInfo::currentCpuArchitecture();
    if (cpu.isEmpty())
        cpu = QStringLiteral("x86_64");
    if (sistema == L("macos"))
        return QStringLiteral("macos");
    if (sistema == L("windows"))
        return cpu == L("arm64") ? QStringLiteral("windows-arm64") : QStringLiteral("windows-x86_64");
    if (sistema == L("freebsd"))
        return QStringLiteral("freebsd-") + cpu;
    return QStringLiteral("linux-") + cpu;
}

QByteArray ServidorDemo::lerAmostra(const QString& nome)
{
    // The ":/" prefix reads from the resources built into the program, not from the disk. A
    // missing sample gives empty bytes, which rotaArquivo reports as an error and lerAmostraJson
    // turns into an empty object.
    QFile arquivo(QStringLiteral(":/amostras/") + nome);
    if (!arquivo.open(QIODevice::ReadOnly))
        return {};
    return arquivo.readAll();
}

QJsonObject ServidorDemo::lerAmostraJson(const QString& nome)
{
    return QJsonDocument::fromJson(lerAmostra(nome)).object();
}

void ServidorDemo::rotaArquivo(const QString& metodo, const QString& caminho,
                               const QString& amostra, bool exigeToken)
{
    // The sample is read here, when the route is registered, and not when a request arrives.
    // Routes whose answer depends on the current state go through rotaManipulador instead.
    RespostaRoteirizada r;
    r.corpo = lerAmostra(amostra);
    // Amostra que falta é erro de quem registrou a rota: responde 500 para aparecer logo.
    if (r.corpo.isEmpty()) {
        r.status = 500;
        r.corpo = QJsonDocument(QJsonObject{{"ok", false},
                                            {"mensagem", QStringLiteral("amostra ausente: ") + amostra}})
                      .toJson(QJsonDocument::Compact);
    }
    // Set after both cases, so the error reply follows the same token rule as the sample would.
    r.exigeToken = exigeToken;
    m_servidor.roteirizar(metodo, caminho, r);
}

void ServidorDemo::rotaManipulador(const QString& metodo, const QString& caminho,
                                   ServidorTeste::Manipulador m, bool exigeToken)
{
    m_servidor.roteirizarFuncao(metodo, caminho, std::move(m), exigeToken);
}

void ServidorDemo::registrarRotas()
{
    // The handlers capture this and look at the members when they run, so a package or version set
    // after registration shows up in the next reply. It also means they must not run once this
    // object is gone.
    const QString GET = QStringLiteral("GET");
    const QString POST = QStringLiteral("POST");
    // Sessão: embutida no ServidorTeste.
    rotaManipulador(GET, QStringLiteral("/versao.php"), [this](const RequisicaoGravada& r) { return versoes(r); },
                    false);
    // O download não leva token: o atualizador baixa sem sessão.
    rotaManipulador(GET, QString::fromLatin1(CAMINHO_PACOTE), [this](const RequisicaoGravada&) {
        // Tests the same member as versoes, so the route has something to deliver exactly when the
        // download is being offered.
        if (m_pacoteSha256.isEmpty())
            return falha(404, QStringLiteral("Nenhum pacote publicado."));
        return RespostaRoteirizada::bruto(m_pacote, 200, "application/octet-stream");
    }, false);
    rotaArquivo(GET, QStringLiteral("/sobre.php"), QStringLiteral("sobre.json"));

    // Sends m_mapa as it stands at that moment, which is how the client sees the edits made
    // through the POST routes.
    rotaManipulador(GET, QStringLiteral("/mapa.php"),
                    [this](const RequisicaoGravada&) { return RespostaRoteirizada::json(m_mapa); });
    rotaManipulador(GET, QStringLiteral("/estado.php"), [this](const RequisicaoGravada&) { return estadoAgora(); });
    rotaManipulador(GET, QStringLiteral("/dispositivos.php"),
                    [this](const RequisicaoGravada& r) { return inventario(r); });
    rotaManipulador(POST, QStringLiteral("/posicao_salvar.php"),
                    [this](const RequisicaoGravada& r) { return salvarPosicao(r); });
    rotaManipulador(POST, QStringLiteral("/prefs_mapa_salvar.php"),
                    [this](const RequisicaoGravada& r) { return salvarPrefs(r); });

    rotaManipulador(GET, QStringLiteral("/app/dashboard.php"), [this](const RequisicaoGravada&) { return painel(); });
    rotaManipulador(GET, QStringLiteral("/app/alertas.php"), [this](const RequisicaoGravada&) { return alertas(); });
    rotaManipulador(GET, QStringLiteral("/app/metricas_series.php"),
                    [this](const RequisicaoGravada& r) { return series(r); });
    rotaManipulador(GET, QStringLiteral("/app/credencial_ver.php"),
                    [this](const RequisicaoGravada& r) { return verCredencial(r); });
    rotaManipulador(GET, QStringLiteral("/app/tema.php"), [this](const RequisicaoGravada&) {
        return RespostaRoteirizada::json(QJsonObject{{"ok", true}, {"tema", m_tema}});
    });
    rotaManipulador(POST, QStringLiteral("/app/tema.php"),
                    [this](const RequisicaoGravada& r) { return salvarTema(r); });
    // "/app/atualizacoes.php" e as ações dela: demovigia.cpp.

    // Edições do mapa, umas na raiz, outras sob "/app", como o cliente pede.
    using Rota = RespostaRoteirizada (ServidorDemo::*)(const RequisicaoGravada&);
    // Each row ties a path to the method that answers it, and the loop below registers them as
    // POST routes that require the usual token. salvarObjeto appears under two paths with the same
    // behaviour.
    const QList<QPair<QString, Rota>> edicoes{
        {QStringLiteral("/app/dispositivo_excluir.php"), &ServidorDemo::excluirDispositivo},
        {QStringLiteral("/app/objeto_excluir.php"), &ServidorDemo::excluirObjeto},
        {QStringLiteral("/app/dispositivo_duplicar.php"), &ServidorDemo::duplicarDispositivo},
        {QStringLiteral("/app/objeto_salvar.php"), &ServidorDemo::salvarObjeto},
        {QStringLiteral("/objeto_salvar.php"), &ServidorDemo::salvarObjeto},
        {QStringLiteral("/dispositivo_aparencia_salvar.php"), &ServidorDemo::salvarAparenciaDispositivo},
        {QStringLiteral("/app/rede_aparencia_salvar.php"), &ServidorDemo::salvarAparenciaRede},
        {QStringLiteral("/enlace_salvar.php"), &ServidorDemo::salvarEnlace},
        {QStringLiteral("/enlace_aparencia_salvar.php"), &ServidorDemo::salvarAparenciaEnlace},
        {QStringLiteral("/enlace_religar.php"), &ServidorDemo::religarEnlace},
        {QStringLiteral("/enlace_excluir.php"), &ServidorDemo::excluirEnlace},
        {QStringLiteral("/app/rede_conexao_salvar.php"), &ServidorDemo::salvarConexaoRedes},
        {QStringLiteral("/app/rede_conexao_excluir.php"), &ServidorDemo::excluirConexaoRedes},
        {QStringLiteral("/app/comando_enfileirar.php"), &ServidorDemo::enfileirarComando},
    };
    // metodo is captured by copy with an initializer because C++17 does not let a lambda capture a
    // structured binding by its plain name. Each lambda thus keeps its own method pointer after
    // the loop ends.
    for (const auto& [caminho, metodo] : edicoes)
        rotaManipulador(POST, caminho, [this, metodo = metodo](const RequisicaoGravada& r) { return (this->*metodo)(r); });
    rotaManipulador(GET, QStringLiteral("/app/dispositivo_perda.php"),
                    [this](const RequisicaoGravada& r) { return perdaDoDispositivo(r); });
    rotaManipulador(GET, QStringLiteral("/app/comando_status.php"),
                    [this](const RequisicaoGravada& r) { return statusDoComando(r); });
    rotaManipulador(GET, QStringLiteral("/app/interfaces_ao_vivo.php"),
                    [this](const RequisicaoGravada& r) { return interfacesAoVivo(r); });

    // As rotas das telas, cada área no seu arquivo.
    registrarDemoFicha(*this);
    registrarDemoAgente(*this);
    registrarDemoPainel(*this);
    registrarDemoHierarquia(*this);
    registrarDemoCadastros(*this);
    registrarDemoAdministracao(*this);
    registrarDemoVigia(*this);
    registrarDemoComunicacao(*this);
}

// Associates a context name with the function that hands out that kind of credential.
// verCredencial looks it up by the "contexto" of the query, so a context nobody registered gets a
// 400.
void ServidorDemo::definirCredencial(const QString& contexto, LeitorCredencial leitor)
{
    m_credenciais.insert(contexto, std::move(leitor));
}

RespostaRoteirizada ServidorDemo::verCredencial(const RequisicaoGravada& r) const
{
    const QUrlQuery q(r.consulta);
    const auto leitor = m_credenciais.constFind(q.queryItemValue(QStringLiteral("contexto")));
    if (leitor == m_credenciais.cend())
        return falha(400, QStringLiteral("Contexto de credencial desconhecido."));
    bool ok = false;
    // Code 0 is valid here and goes on to the reader, which is why inteiroDaConsulta would not do:
    // it gives 0 for a missing field as well. Missing, non-numeric and negative codes stop at the
    // check below.
    const int codigo = q.queryItemValue(QStringLiteral("codigo")).toInt(&ok);
    if (!ok || codigo < 0)
        return falha(400, QStringLiteral("Código inválido."));
    return (*leitor)(r, codigo);
}

QJsonObject ServidorDemo::dispositivoDoMapa(int codigo) const
{
    // Gives back a copy, empty when the code is not found, and callers use isEmpty() as the
    // existence test. Changing the copy does not change the map until alterarItem or trocarLista
    // writes it back.
    for (const auto& v : m_mapa.value(L("mapa")).toObject().value(L("dispositivos")).toArray()) {
        if (v.toObject().value(L("codigo")).toInt() == codigo)
            return v.toObject();
    }
    return {};
}

QString ServidorDemo::nomeNaLista(const QString& lista, int codigo) const
{
    // Rooms sit at the root of the JSON, the other lists under "mapa". An empty result means "not
    // found" to the handlers that check networks, so a network needs a name to be recognized;
    // salvarAparenciaRede refuses to blank it.
    const QJsonArray itens = lista == L("salas") ? m_mapa.value(L("salas")).toArray()
                                                 : m_mapa.value(L("mapa")).toObject().value(lista).toArray();
    for (const auto& v : itens) {
        if (v.toObject().value(L("codigo")).toInt() == codigo)
            return v.toObject().value(L("nome")).toString();
    }
    return {};
}

QString ServidorDemo::rotuloDoTipo(const QString& tipo) const
{
    // A type missing from the catalog is shown by its own value rather than as an empty label.
    const QJsonArray tipos =
        m_mapa.value(L("catalogos")).toObject().value(L("tipos_dispositivo")).toArray();
    for (const auto& v : tipos) {
        if (v.toObject().value(L("valor")).toString() == tipo)
            return v.toObject().value(L("rotulo")).toString();
    }
    return tipo;
}

RespostaRoteirizada ServidorDemo::estadoAgora()
{
    const qint64 agora = agoraMs();
    // Asking for the state is what makes the simulation collect; painel, alertas and inventario do
    // not call it. Collection and reply use the same instant, so the ages in the reply match the
    // readings just taken.
    m_simulacao.coletar(agora);
    return RespostaRoteirizada::json(m_simulacao.respostaEstado(agora));
}

RespostaRoteirizada ServidorDemo::inventario(const RequisicaoGravada& r) const
{
    // Segredos só para o administrador, e só quando pedidos.
    const bool comCredenciais =
        QUrlQuery(r.consulta).queryItemValue(QStringLiteral("credenciais")) == L("1") &&
        m_dadosUsuario.value(L("permissao")).toString() == L("ADMINISTRADOR");
    const qint64 agora = agoraMs();
    // A code of 0 or less means "none" and becomes null. A positive code whose item is not found
    // still gives an object, with an empty name.
    auto codigoNome = [this](const QString& lista, int codigo) -> QJsonValue {
        if (codigo <= 0)
            return QJsonValue::Null;
        return QJsonObject{{"codigo", codigo}, {"nome", nomeNaLista(lista, codigo)}};
    };
    QJsonArray lista;
    for (const auto& v : m_mapa.value(L("mapa")).toObject().value(L("dispositivos")).toArray()) {
        const QJsonObject no = v.toObject();
        const int codigo = no.value(L("codigo")).toInt();
        const QJsonObject ficha = m_cadastro.value(QString::number(codigo)).toObject();
        // The map supplies the identity, the register the device's file and the simulation the
        // state. The register is keyed by the code written as text; a device without an entry gets
        // empty texts and an empty object instead of missing keys.
        QJsonObject item{
            {"codigo", codigo},
            {"nome", no.value(L("nome"))},
            {"tipo", no.value(L("tipo"))},
            {"tipo_rotulo", rotuloDoTipo(no.value(L("tipo")).toString())},
            {"endereco", no.value(L("endereco"))},
            {"descricao", ficha.value(L("descricao")).toString()},
            {"rede", codigoNome(QStringLiteral("redes"), no.value(L("rede")).toInt())},
            {"sala", codigoNome(QStringLiteral("salas"), no.value(L("sala")).toInt())},
            {"monitorado", no.value(L("monitorado")).toBool()},
            {"coleta", ficha.value(L("coleta")).toObject()},
            {"estado", m_simulacao.estadoJson(codigo, agora)},
            {"reconhecimento", ficha.value(L("reconhecimento")).toString()},
            {"memoria_ia", ficha.value(L("memoria_ia")).toString()},
        };
        // When credentials were not asked for or not allowed, the key is absent. That differs from
        // a device with none registered, which gets an empty object.
        if (comCredenciais)
            item.insert(QStringLiteral("credenciais"), ficha.value(L("credenciais")).toObject());
        lista.append(item);
    }
    return RespostaRoteirizada::json(QJsonObject{{"ok", true}, {"dispositivos", lista}});
}

RespostaRoteirizada ServidorDemo::painel() const
{
    const qint64 agora = agoraMs();
    QJsonArray itens;
    for (const auto& v : m_mapa.value(L("mapa")).toObject().value(L("dispositivos")).toArray()) {
        const QJsonObject no = v.toObject();
        const int codigo = no.value(L("codigo")).toInt();
        // Fields are copied as the simulation gives them. One it leaves out reads as Undefined,
        // and inserting Undefined into a QJsonObject leaves the key out as well, so the reply has
        // no invented zeros.
        const QJsonObject estado = m_simulacao.estadoJson(codigo, agora);
        itens.append(QJsonObject{
            {"codigo", codigo},
            {"nome", no.value(L("nome"))},
            {"tipo", no.value(L("tipo"))},
            {"tipo_rotulo", rotuloDoTipo(no.value(L("tipo")).toString())},
            {"endereco", no.value(L("endereco"))},
            {"status", estado.value(L("status"))},
            {"cpu", estado.value(L("cpu"))},
            {"memoria", estado.value(L("memoria"))},
            {"idade_seg", estado.value(L("idade_seg"))},
        });
    }
    return RespostaRoteirizada::json(QJsonObject{{"ok", true}, {"dispositivos", itens}});
}

RespostaRoteirizada ServidorDemo::alertas() const
{
    const qint64 agora = agoraMs();
    // Os críticos primeiro, como o servidor entrega.
    QList<QJsonObject> criticos, avisos, informativos;
    for (const auto& v : m_mapa.value(L("mapa")).toObject().value(L("dispositivos")).toArray()) {
        const QJsonObject no = v.toObject();
        const int codigo = no.value(L("codigo")).toInt();
        // A device the simulation does not know, or one that is not monitored, raises no alert:
        // silence is expected there and is not a failure.
        const SimulacaoDemo::Dispositivo* d = m_simulacao.dispositivo(codigo);
        if (!d || d->perfil == SimulacaoDemo::Perfil::NaoMonitorado)
            continue;
        const QJsonObject estado = m_simulacao.estadoJson(codigo, agora);
        const QJsonObject base{
            {"dispositivo_codigo", codigo},
            {"dispositivo", no.value(L("nome"))},
            {"endereco", no.value(L("endereco"))},
            {"sala", nomeNaLista(QStringLiteral("salas"), no.value(L("sala")).toInt())},
        };
        // Starts from the common fields and adds severity and text. A null age leaves "idade_seg"
        // out, as happens for a device that has not been collected yet. base is captured by
        // reference, so the lambda must stay within this turn of the loop.
        auto alerta = [&base](const QString& severidade, const QString& mensagem, const QJsonValue& idade) {
            QJsonObject a = base;
            a.insert("severidade", severidade);
            a.insert("mensagem", mensagem);
            if (!idade.isNull())
                a.insert("idade_seg", idade);
            return a;
        };
        const QString status = estado.value(L("status")).toString();
        // Whole seconds since d->desdeMs, so 90500 ms become 90. Offline and no-data alerts use
        // this duration, while the CPU and memory ones carry the age of the reading itself.
        const qint64 desde = (agora - d->desdeMs) / 1000;
        if (status == L("offline")) {
            criticos.append(alerta(QStringLiteral("critico"), QStringLiteral("Sem resposta ao ping."), double(desde)));
        } else if (status == L("sem_dado") && d->perfil == SimulacaoDemo::Perfil::Novo) {
            // This case has to come before the general "sem_dado" one, otherwise a device still
            // waiting for its first collection would be reported as an SNMP failure.
            informativos.append(
                alerta(QStringLiteral("info"), QStringLiteral("Aguardando a primeira coleta."), QJsonValue::Null));
        } else if (status == L("sem_dado")) {
            avisos.append(alerta(QStringLiteral("aviso"), QStringLiteral("A coleta SNMP não respondeu; o ping responde."),
                                 double(desde)));
        } else if (status == L("online")) {
            // CPU and memory are tested separately, so one device can raise two alerts. The limit
            // is compared with the raw value and only the text is rounded: a CPU at 84.6 raises
            // nothing, although it would be written as 85%.
            const double cpu = estado.value(L("cpu")).toDouble();
            const double memoria = estado.value(L("memoria")).toDouble();
            if (cpu >= 85)
                avisos.append(alerta(QStringLiteral("aviso"), QStringLiteral("CPU em %1%.").arg(qRound(cpu)),
                                     estado.value(L("idade_seg"))));
            if (memoria >= 90)
                avisos.append(alerta(QStringLiteral("aviso"),
                                     QStringLiteral("Memória em %1%.").arg(qRound(memoria)),
                                     estado.value(L("idade_seg"))));
        }
    }
    QJsonArray lista;
    // Joins the three groups in order of severity; within a group the devices keep the order of
    // the map.
    for (const auto* grupo : {&criticos, &avisos, &informativos}) {
        for (const QJsonObject& a : *grupo)
            lista.append(a);
    }
    return RespostaRoteirizada::json(QJsonObject{{"ok", true}, {"alertas", lista}});
}

RespostaRoteirizada ServidorDemo::series(const RequisicaoGravada& r) const
{
    const QUrlQuery q(r.consulta);
    const int codigo = inteiroDaConsulta(q, QStringLiteral("dispositivo"));
    const QJsonObject no = dispositivoDoMapa(codigo);
    if (codigo == 0 || no.isEmpty())
        return falha(404, QStringLiteral("Dispositivo não encontrado."));
    int horas = inteiroDaConsulta(q, QStringLiteral("horas"));
    // A missing or invalid period becomes 24 hours and a long one is cut to 720, which is 30 days:
    // horas=1000 gives 720. The reply repeats the value used, so the client can tell that it was
    // cut.
    horas = horas == 0 ? 24 : qMin(horas, 720);
    return RespostaRoteirizada::json(QJsonObject{
        {"ok", true},
        {"dispositivo", QJsonObject{{"codigo", codigo}, {"nome", no.value(L("nome"))}}},
        {"horas", horas},
        {"series", m_simulacao.seriesDispositivo(codigo, horas, QDateTime::currentDateTime())},
    });
}

RespostaRoteirizada ServidorDemo::salvarPosicao(const RequisicaoGravada& r)
{
    const QJsonObject corpo = r.json();
    const QString tipo = corpo.value(L("tipo")).toString();
    const QJsonValue codigo = corpo.value(L("codigo"));
    const QJsonValue x = corpo.value(L("x"));
    const QJsonValue y = corpo.value(L("y"));
    // Only JSON numbers are accepted here; digits sent as text, which inteiroDe would take, are
    // refused along with missing fields.
    if (!codigo.isDouble() || !x.isDouble() || !y.isDouble())
        return falha(400, QStringLiteral("Informe codigo, x e y."));
    const double px = x.toDouble();
    const double py = y.toDouble();
    // The edges 0 and 20000 are valid. Outside them the move is refused rather than clamped, so
    // the item stays where it was.
    if (px < 0 || py < 0 || px > LIMITE_MAPA || py > LIMITE_MAPA)
        return falha(400, QStringLiteral("Posição fora do mapa."));
    // The same change serves the three kinds of item. Positions are stored as whole numbers, so
    // 10.5 becomes 11; only x and y are touched.
    auto mover = [px, py](QJsonObject& item) {
        item.insert(QStringLiteral("x"), qRound(px));
        item.insert(QStringLiteral("y"), qRound(py));
    };
    if (tipo == L("DISPOSITIVO")) {
        if (!alterarItem(m_mapa, QStringLiteral("dispositivos"), QStringLiteral("codigo"), codigo.toInt(), mover))
            return falha(404, QStringLiteral("Dispositivo não encontrado."));
    } else if (tipo == L("OBJETO")) {
        // Objects are found by the numeric "id", since their "codigo" is text and alterarItem
        // skips keys that are not numbers.
        if (!alterarItem(m_mapa, QStringLiteral("objetos"), QStringLiteral("id"), codigo.toInt(), mover))
            return falha(404, QStringLiteral("Objeto não encontrado."));
    } else if (tipo == L("REDE")) {
        if (!alterarItem(m_mapa, QStringLiteral("redes"), QStringLiteral("codigo"), codigo.toInt(), mover))
            return falha(404, QStringLiteral("Rede não encontrada."));
    } else {
        return falha(400, QStringLiteral("Tipo inválido: use DISPOSITIVO, OBJETO ou REDE."));
    }
    return RespostaRoteirizada::json(QJsonObject{{"ok", true}});
}

RespostaRoteirizada ServidorDemo::salvarPrefs(const RequisicaoGravada& r)
{
    const QJsonObject corpo = r.json();
    // Junta numa cópia: um valor ruim recusa o pedido inteiro, sem gravar metade.
    QJsonObject prefs = m_mapa.value(L("prefs")).toObject();
    // Only the keys sent are changed, the others keep their stored value. An unknown key is passed
    // over without error because ok stays true, but it is not stored either.
    for (auto it = corpo.constBegin(); it != corpo.constEnd(); ++it) {
        const QString chave = it.key();
        const QJsonValue v = it.value();
        bool ok = true;
        if (chave == L("fundo")) {
            ok = v.isString() && v.toString().size() <= 64;
            if (ok)
                prefs.insert(chave, v.toString());
        } else if (chave == L("grade") || chave == L("animacao") || chave == L("por_dados")) {
            bool b = false;
            // Whatever form the value came in, a boolean is stored, so the map hands these
            // preferences back with one type.
            ok = lerSimNao(v, b);
            if (ok)
                prefs.insert(chave, b);
        } else if (chave == L("intensidade") || chave == L("velocidade")) {
            double n = 0;
            ok = lerInteiroPrefs(v, 0, 100, n);
            if (ok)
                prefs.insert(chave, n);
        } else if (chave == L("limiar") || chave == L("banda_cheia")) {
            double n = 0;
            // These two limits can go far beyond an int, hence the range up to 1e12 and the
            // double. Both ends of the range are valid, and negative values are refused.
            ok = lerInteiroPrefs(v, 0, 1e12, n);
            if (ok)
                prefs.insert(chave, n);
        }
        if (!ok)
            return falha(400, QStringLiteral("Valor inválido em “%1”.").arg(chave));
    }
    m_mapa.insert(QStringLiteral("prefs"), prefs);
    return RespostaRoteirizada::json(QJsonObject{{"ok", true}, {"prefs", prefs}});
}

RespostaRoteirizada ServidorDemo::salvarTema(const RequisicaoGravada& r)
{
    static const QStringList temas{QStringLiteral("claro"), QStringLiteral("escuro"),
                                   QStringLiteral("escuro-oled"), QStringLiteral("noturno-azul")};
    const QString tema = r.json().value(L("tema")).toString();
    // The name must match the list letter by letter. m_tema changes only after this check, so a
    // refused request leaves in place the theme that the GET route returns.
    if (!temas.contains(tema))
        return falha(400, QStringLiteral("Tema desconhecido."));
    m_tema = tema;
    return RespostaRoteirizada::json(QJsonObject{{"ok", true}, {"tema", m_tema}});
}

// --- Atualização do programa ---------------------------------------------

RespostaRoteirizada ServidorDemo::versoes(const RequisicaoGravada& r) const
{
    // The sample is the base of the reply: only "versao" and "downloads" inside "apps" are
    // replaced, and the rest goes out as it is in the sample.
    QJsonObject resposta = lerAmostraJson(QStringLiteral("versao.json"));
    QJsonObject apps = resposta.value(L("apps")).toObject();
    apps.insert(QStringLiteral("versao"), m_versaoApp);
    QJsonObject downloads;
    // There is one package, so one platform is offered, that of the machine running this server.
    // Without a package "downloads" still goes out, as an empty object.
    if (!m_pacoteSha256.isEmpty()) {
        // O endereço pelo qual o cliente chegou aqui é o que ele alcança.
        const QByteArray host = r.cabecalho("host");
        const QString base = host.isEmpty() ? m_servidor.base() : QStringLiteral("http://") + QString::fromLatin1(host);
        downloads.insert(plataformaLocal(), QJsonObject{{"url", base + QString::fromLatin1(CAMINHO_PACOTE)},
                                                        {"sha256", m_pacoteSha256},
                                                        {"tamanho", double(m_pacote.size())}});
    }
    apps.insert(QStringLiteral("downloads"), downloads);
    resposta.insert(QStringLiteral("apps"), apps);
    return RespostaRoteirizada::json(resposta);
}

// --- Mapa em memória -------------------------------------------------------

QJsonArray ServidorDemo::lista(const QString& nome) const
{
    // Returns a copy, empty for a name the map does not have. Whoever changes it has to hand it to
    // trocarLista for the change to count.
    return m_mapa.value(L("mapa")).toObject().value(nome).toArray();
}

void ServidorDemo::trocarLista(const QString& nome, const QJsonArray& itens)
{
    // Replaces the whole list and puts "mapa" back into the root. It checks nothing and updates
    // nothing else: after adding or removing devices the caller also has to call recontarSalas and
    // tell the simulation.
    QJsonObject m = m_mapa.value(L("mapa")).toObject();
    m.insert(nome, itens);
    m_mapa.insert(QStringLiteral("mapa"), m);
}

QJsonObject ServidorDemo::catalogos() const
{
    return m_mapa.value(L("catalogos")).toObject();
}

QJsonObject ServidorDemo::enlaceDoMapa(int codigo) const
{
    // Finds a link by its code and returns a copy, empty when there is none, with the same use as
    // dispositivoDoMapa.
    for (const auto& v : lista(QStringLiteral("conexoes"))) {
        if (v.toObject().value(L("codigo")).toInt() == codigo)
            return v.toObject();
    }
    return {};
}

QJsonObject ServidorDemo::objetoDoMapa(int id) const
{
    // Searches by the numeric "id" and not by "codigo". A caller that holds a link end such as
    // "obj:7" has to drop the prefix first.
    for (const auto& v : lista(QStringLiteral("objetos"))) {
        if (v.toObject().value(L("id")).toInt() == id)
            return v.toObject();
    }
    return {};
}

bool ServidorDemo::pontaExiste(const QJsonValue& ponta) const
{
    // A number is a device and a text must begin with "obj:"; mid(4) skips that prefix, so
    // "obj:12" looks for id 12. A prefix without a readable number looks for id 0.
    if (ponta.isDouble())
        return !dispositivoDoMapa(ponta.toInt()).isEmpty();
    const QString texto = ponta.toString();
    if (!texto.startsWith(L("obj:")))
        return false;
    return !objetoDoMapa(texto.mid(4).toInt()).isEmpty();
}

QString ServidorDemo::nomeDaPonta(const QJsonValue& ponta) const
{
    // Expects an end in the format of the map and does not check the prefix again. An item that is
    // no longer on the map gives an empty name.
    if (ponta.isDouble())
        return dispositivoDoMapa(ponta.toInt()).value(L("nome")).toString();
    return objetoDoMapa(ponta.toString().mid(4).toInt()).value(L("nome")).toString();
}

void ServidorDemo::recontarSalas()
{
    // A contagem de cada sala sai dos próprios dispositivos, para nunca discordar.
    QHash<int, int> porSala;
    // Devices without a room are counted under 0. Only codes present in the list of rooms are read
    // back below, so that count matters only if some room has code 0.
    for (const auto& v : lista(QStringLiteral("dispositivos")))
        ++porSala[v.toObject().value(L("sala")).toInt()];
    QJsonArray salas = m_mapa.value(L("salas")).toArray();
    for (qsizetype i = 0; i < salas.size(); ++i) {
        QJsonObject sala = salas.at(i).toObject();
        // value() gives 0 for a room no device points to, so a room that has just been emptied
        // loses its old count. Call this after the device list has been stored, because it counts
        // from m_mapa.
        sala.insert(QStringLiteral("dispositivos"), porSala.value(sala.value(L("codigo")).toInt()));
        salas.replace(i, sala);
    }
    m_mapa.insert(QStringLiteral("salas"), salas);
}

void ServidorDemo::tirarDoOperador(const QString& nome, int codigo)
{
    QJsonObject operador = m_mapa.value(L("operador_mapa")).toObject();
    QJsonArray itens;
    // Copies what stays, so repeated entries of the code all go out and a code that is not there
    // changes nothing. A missing list becomes an empty one.
    for (const auto& v : operador.value(nome).toArray()) {
        if (v.toInt() != codigo)
            itens.append(v);
    }
    operador.insert(nome, itens);
    m_mapa.insert(QStringLiteral("operador_mapa"), operador);
}

void ServidorDemo::porNoOperador(const QString& nome, int codigo)
{
    QJsonObject operador = m_mapa.value(L("operador_mapa")).toObject();
    QJsonArray itens = operador.value(nome).toArray();
    // Appends without looking for duplicates, which works because the callers pass a code that
    // novoCodigo has just issued.
    itens.append(codigo);
    operador.insert(nome, itens);
    m_mapa.insert(QStringLiteral("operador_mapa"), operador);
}

int ServidorDemo::novoCodigo(const QString& nome)
{
    // The counter only goes up, so deleting an item does not free its code: after 41 is created
    // and deleted, the next is 42. A code still held by the client therefore does not come to mean
    // another item. Call it after the checks, since the number is spent at once.
    const int codigo = m_ultimoCodigo.value(nome) + 1;
    m_ultimoCodigo.insert(nome, codigo);
    return codigo;
}

// --- Exclusões e cópias ----------------------------------------------------

RespostaRoteirizada ServidorDemo::perdaDoDispositivo(const RequisicaoGravada& r) const
{
    const int codigo = inteiroDaConsulta(QUrlQuery(r.consulta), QStringLiteral("codigo"));
    if (codigo == 0 || dispositivoDoMapa(codigo).isEmpty())
        return falha(404, QStringLiteral("Dispositivo não encontrado."));
    const qint64 agora = agoraMs();
    int enlaces = 0;
    qint64 consumo = 0;
    // Adds up what would go away with the device: the links that have it at either end and their
    // consumption samples. Nothing is changed. The rule is that of removerEnlacesDaPonta, so the
    // number announced matches the links removed if the map stays the same until then.
    for (const auto& v : lista(QStringLiteral("conexoes"))) {
        const QJsonObject e = v.toObject();
        if (!pontaEhDispositivo(e.value(L("origem")), codigo) && !pontaEhDispositivo(e.value(L("destino")), codigo))
            continue;
        ++enlaces;
        consumo += m_simulacao.amostrasDeConsumo(e.value(L("codigo")).toInt(), agora);
    }
    return RespostaRoteirizada::json(QJsonObject{
        {"ok", true},
        {"perda", QJsonObject{{"metricas", double(m_simulacao.amostrasDeMetrica(codigo, agora))},
                              {"enlaces", enlaces},
                              {"consumo", double(consumo)}}},
    });
}

int ServidorDemo::removerEnlacesDaPonta(const std::function<bool(const QJsonValue&)>& ehPonta)
{
    // The condition comes from the caller because devices appear in links as numbers and objects
    // as text. A link is dropped when either end matches, and counted once.
    QJsonArray conexoes;
    int removidos = 0;
    for (const auto& v : lista(QStringLiteral("conexoes"))) {
        const QJsonObject e = v.toObject();
        if (ehPonta(e.value(L("origem"))) || ehPonta(e.value(L("destino")))) {
            // The simulation is told about each dropped link by its code; otherwise it would go on
            // holding links that the map no longer has.
            m_simulacao.removerEnlace(e.value(L("codigo")).toInt());
            ++removidos;
            continue;
        }
        conexoes.append(e);
    }
    trocarLista(QStringLiteral("conexoes"), conexoes);
    return removidos;
}

RespostaRoteirizada ServidorDemo::excluirDispositivo(const RequisicaoGravada& r)
{
    int codigo = 0;
    // An unreadable or non-positive code is a bad request, 400; a well-formed one that is not on
    // the map is 404. The other deletion and appearance handlers keep this same order.
    if (!inteiroDe(r.json().value(L("codigo")), codigo) || codigo <= 0)
        return falha(400, QStringLiteral("Informe o código do dispositivo."));
    if (dispositivoDoMapa(codigo).isEmpty())
        return falha(404, QStringLiteral("Dispositivo não encontrado."));
    QJsonArray dispositivos;
    for (const auto& v : lista(QStringLiteral("dispositivos"))) {
        if (v.toObject().value(L("codigo")).toInt() != codigo)
            dispositivos.append(v);
    }
    // The device leaves the list first, then its links, its file in the register, the operator's
    // lists and the simulation. A step left out would keep references to a code that no longer
    // exists.
    trocarLista(QStringLiteral("dispositivos"), dispositivos);
    // Os enlaces presos a ele saem junto.
    const int removidos =
        removerEnlacesDaPonta([codigo](const QJsonValue& ponta) { return pontaEhDispositivo(ponta, codigo); });
    m_cadastro.remove(QString::number(codigo));
    tirarDoOperador(QStringLiteral("protegidos"), codigo);
    tirarDoOperador(QStringLiteral("proprios"), codigo);
    m_simulacao.removerDispositivo(codigo);
    // Comes after trocarLista because it counts the devices left in the map; the room of the
    // deleted one goes down by one.
    recontarSalas();
    return RespostaRoteirizada::json(QJsonObject{{"ok", true}, {"enlaces_removidos", removidos}});
}

RespostaRoteirizada ServidorDemo::excluirObjeto(const RequisicaoGravada& r)
{
    int id = 0;
    if (!inteiroDe(r.json().value(L("codigo")), id) || id <= 0)
        return falha(400, QStringLiteral("Informe o código do objeto."));
    if (objetoDoMapa(id).isEmpty())
        return falha(404, QStringLiteral("Objeto não encontrado."));
    QJsonArray objetos;
    for (const auto& v : lista(QStringLiteral("objetos"))) {
        if (v.toObject().value(L("id")).toInt() != id)
            objetos.append(v);
    }
    trocarLista(QStringLiteral("objetos"), objetos);
    const QString chave = QStringLiteral("obj:%1").arg(id);
    // toString() on a numeric end gives an empty text, which cannot equal "obj:N", so links
    // between devices are left alone without a type test.
    const int removidos = removerEnlacesDaPonta([&chave](const QJsonValue& ponta) { return ponta.toString() == chave; });
    tirarDoOperador(QStringLiteral("objetos_proprios"), id);
    // Rooms count devices only, so removing an object needs no recount.
    return RespostaRoteirizada::json(QJsonObject{{"ok", true}, {"enlaces_removidos", removidos}});
}

RespostaRoteirizada ServidorDemo::duplicarDispositivo(const RequisicaoGravada& r)
{
    const QJsonObject corpo = r.json();
    int codigo = 0;
    if (!inteiroDe(corpo.value(L("codigo")), codigo) || codigo <= 0)
        return falha(400, QStringLiteral("Informe o código do dispositivo."));
    const QJsonObject original = dispositivoDoMapa(codigo);
    if (original.isEmpty())
        return falha(404, QStringLiteral("Dispositivo não encontrado."));
    const QJsonValue x = corpo.value(L("x"));
    const QJsonValue y = corpo.value(L("y"));
    if (!x.isDouble() || !y.isDouble())
        return falha(400, QStringLiteral("Informe x e y."));
    // Without "rede" the copy stays outside any network: the value does not come from the
    // original. A negative number is brought to 0 after the checks, with the same meaning.
    int rede = 0;
    if (corpo.contains(L("rede")) && !inteiroDe(corpo.value(L("rede")), rede))
        return falha(400, QStringLiteral("Rede inválida."));
    if (rede > 0 && nomeNaLista(QStringLiteral("redes"), rede).isEmpty())
        return falha(404, QStringLiteral("Rede não encontrada."));
    rede = qMax(rede, 0);

    // From here on nothing is refused, so a new code is spent only on a copy that will exist. The
    // clone starts with the original's fields, appearance included, and the lines below replace
    // what must differ.
    QJsonObject clone = original;
    const int novo = novoCodigo(QStringLiteral("dispositivos"));
    const QString nome = original.value(L("nome")).toString() + QStringLiteral(" (cópia)");
    clone.insert(QStringLiteral("codigo"), novo);
    clone.insert(QStringLiteral("nome"), nome);
    clone.insert(QStringLiteral("x"), coordenada(x.toDouble()));
    clone.insert(QStringLiteral("y"), coordenada(y.toDouble()));
    clone.insert(QStringLiteral("rede"), rede);
    // The room is kept only while the copy stays in the original's network; in another one it goes
    // to 0, "no room". Copying from network 2 to network 3 therefore loses the room.
    if (rede != original.value(L("rede")).toInt())
        clone.insert(QStringLiteral("sala"), 0);
    // Mesmo IP do original: o clone nasce sem monitoramento até alguém conferir.
    clone.insert(QStringLiteral("monitorado"), false);
    // Only the device is added. The links of the original are not copied, so the clone starts
    // unconnected.
    QJsonArray dispositivos = lista(QStringLiteral("dispositivos"));
    dispositivos.append(clone);
    trocarLista(QStringLiteral("dispositivos"), dispositivos);

    // The copy inherits the register file, with collection settings and credentials, but not
    // "simulacao", which stays with the original alone.
    QJsonObject ficha = m_cadastro.value(QString::number(codigo)).toObject();
    ficha.remove(QStringLiteral("simulacao"));
    m_cadastro.insert(QString::number(novo), ficha);
    porNoOperador(QStringLiteral("proprios"), novo);
    // Receives the clone and the file just as they were stored, after the new code is in place.
    // The recount follows because the copy may have kept a room and raises its total.
    m_simulacao.adicionarDispositivo(clone, ficha, agoraMs());
    recontarSalas();
    return RespostaRoteirizada::json(
        QJsonObject{{"ok", true}, {"dispositivo", QJsonObject{{"codigo", novo}, {"nome", nome}}}});
}

// --- Aparência ---------------------------------------------------------------

RespostaRoteirizada ServidorDemo::salvarObjeto(const RequisicaoGravada& r)
{
    const QJsonObject corpo = r.json();
    const QJsonValue codigo = corpo.value(L("codigo"));
    // Sem código é objeto novo (colar, cadastrar); com código, altera o que existe.
    const bool criar = codigo.isUndefined() || codigo.isNull();
    int id = 0;
    QJsonObject objeto;
    if (criar) {
        // Starting point for a new object, to be overwritten by what the request brings. Position
        // null means none was given, which is different from 0, a valid coordinate.
        objeto = QJsonObject{{"tipo", "OBJETO"}, {"forma", "RETANGULO"}, {"rede", 0}, {"sala", 0},
                             {"x", QJsonValue::Null}, {"y", QJsonValue::Null}};
        if (!corpo.contains(L("nome")))
            return falha(400, QStringLiteral("Informe o nome do objeto."));
    } else {
        if (!inteiroDe(codigo, id) || id <= 0)
            return falha(400, QStringLiteral("Código do objeto inválido."));
        objeto = objetoDoMapa(id);
        if (objeto.isEmpty())
            return falha(404, QStringLiteral("Objeto não encontrado."));
    }

    // The name may be left out when altering, and then stays as it was. When it comes, it is
    // trimmed first, so one made of spaces counts as empty and the limit of 120 applies to what
    // remains.
    if (corpo.contains(L("nome"))) {
        const QString nome = corpo.value(L("nome")).toString().trimmed();
        if (nome.isEmpty())
            return falha(400, QStringLiteral("Informe o nome do objeto."));
        if (nome.size() > 120)
            return falha(400, QStringLiteral("Nome longo demais."));
        objeto.insert(QStringLiteral("nome"), nome);
    }
    if (corpo.contains(L("forma"))) {
        // Goes by the catalog sent to the client with the map, so a form the map does not offer is
        // refused. Nothing has been stored yet, and returning here discards the name set above.
        const QString forma = corpo.value(L("forma")).toString();
        if (!emCatalogo(catalogos(), QStringLiteral("formas_objeto"), forma))
            return falha(400, QStringLiteral("Forma desconhecida: “%1”.").arg(forma));
        objeto.insert(QStringLiteral("forma"), forma);
    }
    // objeto is still a local copy at this point, so changes made before a refusal are lost with
    // it and the map stays whole.
    const QString recusa = aplicarAparencia(objeto, corpo, catalogos());
    if (!recusa.isEmpty())
        return falha(400, recusa);
    if (corpo.contains(L("exibir_nome"))) {
        bool b = true;
        if (!lerMarcacao(corpo.value(L("exibir_nome")), b))
            return falha(400, QStringLiteral("Valor inválido em “exibir_nome”."));
        objeto.insert(QStringLiteral("exibir_nome"), b);
    }
    // The two coordinates come as a pair: sending only one is refused, even when altering. A
    // position outside the map is accepted and clamped by coordenada.
    if (corpo.contains(L("x")) || corpo.contains(L("y"))) {
        const QJsonValue x = corpo.value(L("x"));
        const QJsonValue y = corpo.value(L("y"));
        if (!x.isDouble() || !y.isDouble())
            return falha(400, QStringLiteral("Informe x e y."));
        objeto.insert(QStringLiteral("x"), coordenada(x.toDouble()));
        objeto.insert(QStringLiteral("y"), coordenada(y.toDouble()));
    }
    // The network is read only on creation. When altering, a "rede" in the request is ignored
    // without error.
    if (criar && corpo.contains(L("rede"))) {
        int rede = 0;
        if (!inteiroDe(corpo.value(L("rede")), rede))
            return falha(400, QStringLiteral("Rede inválida."));
        if (rede > 0 && nomeNaLista(QStringLiteral("redes"), rede).isEmpty())
            return falha(404, QStringLiteral("Rede não encontrada."));
        objeto.insert(QStringLiteral("rede"), qMax(rede, 0));
    }

    QJsonArray objetos = lista(QStringLiteral("objetos"));
    if (criar) {
        // The object gets two identities: the number in "id", used by the lookups, and the text in
        // "codigo", in the form links use for their ends. Id 8 goes with "obj:8", and both must be
        // set together.
        id = novoCodigo(QStringLiteral("objetos"));
        objeto.insert(QStringLiteral("id"), id);
        objeto.insert(QStringLiteral("codigo"), QStringLiteral("obj:%1").arg(id));
        objetos.append(objeto);
        porNoOperador(QStringLiteral("objetos_proprios"), id);
    } else {
        // The altered object takes the same place in the list, so the order seen by the client
        // does not change.
        for (qsizetype i = 0; i < objetos.size(); ++i) {
            if (objetos.at(i).toObject().value(L("id")).toInt() == id)
                objetos.replace(i, objeto);
        }
    }
    trocarLista(QStringLiteral("objetos"), objetos);
    return RespostaRoteirizada::json(QJsonObject{
        {"ok", true},
        {"objeto", QJsonObject{{"id", id}, {"codigo", QStringLiteral("obj:%1").arg(id)},
                               {"nome", objeto.value(L("nome"))}}},
    });
}

RespostaRoteirizada ServidorDemo::salvarAparenciaDispositivo(const RequisicaoGravada& r)
{
    const QJsonObject corpo = r.json();
    int codigo = 0;
    if (!inteiroDe(corpo.value(L("codigo")), codigo) || codigo <= 0)
        return falha(400, QStringLiteral("Informe o código do dispositivo."));
    QJsonObject item = dispositivoDoMapa(codigo);
    if (item.isEmpty())
        return falha(404, QStringLiteral("Dispositivo não encontrado."));
    // Works on the copy returned by dispositivoDoMapa; one bad field refuses the whole request and
    // the map keeps the earlier appearance.
    const QString recusa = aplicarAparencia(item, corpo, catalogos());
    if (!recusa.isEmpty())
        return falha(400, recusa);
    // Replaces the whole item. That loses nothing, because the copy started with all the fields of
    // the stored device.
    alterarItem(m_mapa, QStringLiteral("dispositivos"), QStringLiteral("codigo"), codigo,
                [&item](QJsonObject& atual) { atual = item; });
    return RespostaRoteirizada::json(QJsonObject{{"ok", true}});
}

RespostaRoteirizada ServidorDemo::salvarAparenciaRede(const RequisicaoGravada& r)
{
    const QJsonObject corpo = r.json();
    int codigo = 0;
    if (!inteiroDe(corpo.value(L("codigo")), codigo) || codigo <= 0)
        return falha(400, QStringLiteral("Informe o código da rede."));
    // Stays empty if no network has the code, and the test after the loop turns that into a 404.
    QJsonObject rede;
    for (const auto& v : lista(QStringLiteral("redes"))) {
        if (v.toObject().value(L("codigo")).toInt() == codigo)
            rede = v.toObject();
    }
    if (rede.isEmpty())
        return falha(404, QStringLiteral("Rede não encontrada."));
    // The name is mandatory here even when only a colour or a size changes, unlike in
    // salvarObjeto, where an absent name keeps the current one.
    const QString nome = corpo.value(L("nome")).toString().trimmed();
    if (nome.isEmpty())
        return falha(400, QStringLiteral("Informe o nome da rede."));
    if (nome.size() > 120)
        return falha(400, QStringLiteral("Nome longo demais."));
    rede.insert(QStringLiteral("nome"), nome);
    if (corpo.contains(L("cor"))) {
        const QString cor = corpo.value(L("cor")).toString();
        if (cor.isEmpty())
            rede.remove(QStringLiteral("cor"));
        else if (corValida(cor))
            rede.insert(QStringLiteral("cor"), cor.toLower());
        else
            return falha(400, QStringLiteral("Cor inválida: use #RRGGBB."));
    }
    // Same rules as in aplicarAparencia: 0 removes the size, 1 to 2000 are stored and an absent
    // key leaves it alone.
    for (const char* chave : {"larg", "alt"}) {
        const QString k = QLatin1String(chave);
        if (!corpo.contains(k))
            continue;
        int n = 0;
        if (!inteiroDe(corpo.value(k), n) || n < 0 || n > 2000)
            return falha(400, QStringLiteral("Tamanho inválido."));
        if (n == 0)
            rede.remove(k);
        else
            rede.insert(k, n);
    }
    if (corpo.contains(L("glifo"))) {
        // An empty text takes the glyph off; any other has to be in the catalog. The network is
        // written to the map only after this last check.
        const QString glifo = corpo.value(L("glifo")).toString();
        if (glifo.isEmpty())
            rede.remove(QStringLiteral("glifo"));
        else if (emCatalogo(catalogos(), QStringLiteral("glifos_rede"), glifo))
            rede.insert(QStringLiteral("glifo"), glifo);
        else
            return falha(400, QStringLiteral("Glifo desconhecido: “%1”.").arg(glifo));
    }
    alterarItem(m_mapa, QStringLiteral("redes"), QStringLiteral("codigo"), codigo,
                [&rede](QJsonObject& atual) { atual = rede; });
    return RespostaRoteirizada::json(QJsonObject{{"ok", true}});
}

// --- Enlaces -------------------------------------------------------------------

RespostaRoteirizada ServidorDemo::salvarEnlace(const RequisicaoGravada& r)
{
    const QJsonObject corpo = r.json();
    int a = 0, b = 0;
    // The result can be ignored: a code that cannot be read leaves 0, and pontaDoTipo turns that
    // into an unusable end refused just below.
    inteiroDe(corpo.value(L("origem")), a);
    inteiroDe(corpo.value(L("destino")), b);
    const QJsonValue origem = pontaDoTipo(corpo.value(L("origem_tipo")).toString(), a);
    const QJsonValue destino = pontaDoTipo(corpo.value(L("destino_tipo")).toString(), b);
    if (origem.isUndefined() || destino.isUndefined())
        return falha(400, QStringLiteral("Informe as duas pontas do enlace."));
    if (!pontaExiste(origem) || !pontaExiste(destino))
        return falha(404, QStringLiteral("Uma das pontas não está no mapa."));
    // Compares type and code, so a link between device 5 and object 5 passes and one from device 5
    // to itself does not.
    if (mesmaPonta(origem, destino))
        return falha(400, QStringLiteral("Um enlace liga dois itens diferentes."));
    const QString tipo = corpo.value(L("tipo")).toString();
    if (!emCatalogo(catalogos(), QStringLiteral("tipos_enlace"), tipo))
        return falha(400, QStringLiteral("Escolha o tipo de enlace."));

    // A link starts without monitoring. The interface fields come in only after the checks below,
    // so "monitorar" does not become true without a device and an index beside it.
    QJsonObject enlace{{"origem", origem}, {"destino", destino}, {"tipo", tipo}, {"monitorar", false}};
    if (corpo.value(L("monitorar")).toBool()) {
        int dispositivo = 0;
        inteiroDe(corpo.value(L("interface_dispositivo")), dispositivo);
        // Only a device has interfaces to measure, and it must be one of the two ends. A missing
        // interface_dispositivo leaves 0, which matches no end because their codes are positive.
        if (!pontaEhDispositivo(origem, dispositivo) && !pontaEhDispositivo(destino, dispositivo))
            return falha(400, QStringLiteral("A interface monitorada tem de ser de um dos dispositivos do enlace."));
        const QString indice = textoDoIndice(corpo.value(L("interface_indice")));
        const Interface* achada = nullptr;
        // achada will point into this list, so it needs a name and must live until the name and
        // index have been copied into the link.
        const QList<Interface> interfaces = interfacesDe(dispositivo);
        for (const Interface& i : interfaces) {
            if (QString::number(i.indice) == indice)
                achada = &i;
        }
        if (!achada)
            return falha(400, QStringLiteral("Interface %1 não encontrada em “%2”.")
                                  .arg(indice, nomeDaPonta(QJsonValue(dispositivo))));
        enlace.insert(QStringLiteral("monitorar"), true);
        enlace.insert(QStringLiteral("if_dispositivo"), dispositivo);
        enlace.insert(QStringLiteral("if_nome"), achada->nome);
        enlace.insert(QStringLiteral("if_indice"), achada->indice);
    }
    const int codigo = novoCodigo(QStringLiteral("conexoes"));
    // The code goes in before the link reaches the list and the simulation, since both find links
    // by it later.
    enlace.insert(QStringLiteral("codigo"), codigo);
    QJsonArray conexoes = lista(QStringLiteral("conexoes"));
    conexoes.append(enlace);
    trocarLista(QStringLiteral("conexoes"), conexoes);
    m_simulacao.definirEnlace(enlace, agoraMs());
    return RespostaRoteirizada::json(QJsonObject{{"ok", true}, {"enlace", QJsonObject{{"codigo", codigo}}}});
}

RespostaRoteirizada ServidorDemo::salvarAparenciaEnlace(const RequisicaoGravada& r)
{
    const QJsonObject corpo = r.json();
    int codigo = 0;
    if (!inteiroDe(corpo.value(L("codigo")), codigo) || codigo <= 0)
        return falha(400, QStringLiteral("Informe o código do enlace."));
    QJsonObject enlace = enlaceDoMapa(codigo);
    if (enlace.isEmpty())
        return falha(404, QStringLiteral("Enlace não encontrado."));
    // An absent or empty type keeps the current one; only a filled one is checked against the
    // catalog.
    const QString tipo = corpo.value(L("tipo")).toString();
    if (!tipo.isEmpty()) {
        if (!emCatalogo(catalogos(), QStringLiteral("tipos_enlace"), tipo))
            return falha(400, QStringLiteral("Tipo de enlace desconhecido: “%1”.").arg(tipo));
        enlace.insert(QStringLiteral("tipo"), tipo);
    }
    if (corpo.contains(L("cor"))) {
        const QString cor = corpo.value(L("cor")).toString();
        if (cor.isEmpty())
            enlace.remove(QStringLiteral("cor"));
        else if (corValida(cor))
            enlace.insert(QStringLiteral("cor"), cor.toLower());
        else
            return falha(400, QStringLiteral("Cor inválida: use #RRGGBB."));
    }
    // There are three cases: without the key, monitoring stays as it is; with an empty index it is
    // turned off and the interface fields are erased; with an index, that interface is chosen or
    // confirmed.
    if (corpo.contains(L("interface_indice"))) {
        const QString indice = textoDoIndice(corpo.value(L("interface_indice")));
        if (indice.isEmpty()) {
            enlace.insert(QStringLiteral("monitorar"), false);
            for (const char* k : {"if_dispositivo", "if_nome", "if_indice"})
                enlace.remove(QLatin1String(k));
        } else {
            int dispositivo = 0;
            inteiroDe(corpo.value(L("interface_dispositivo")), dispositivo);
            if (!pontaEhDispositivo(enlace.value(L("origem")), dispositivo)
                && !pontaEhDispositivo(enlace.value(L("destino")), dispositivo))
                return falha(400,
                             QStringLiteral("A interface monitorada tem de ser de um dos dispositivos do enlace."));
            // A interface atual vale mesmo que o equipamento não a liste mais.
            const bool atual = enlace.value(L("monitorar")).toBool()
                && enlace.value(L("if_dispositivo")).toInt() == dispositivo
                && textoDoIndice(enlace.value(L("if_indice"))) == indice;
            // When the interface is the one already in use, nothing is looked up and the stored
            // name and index stay. Any other index has to exist among the device's interfaces.
            if (!atual) {
                const QList<Interface> interfaces = interfacesDe(dispositivo);
                const Interface* achada = nullptr;
                for (const Interface& i : interfaces) {
                    if (QString::number(i.indice) == indice)
                        achada = &i;
                }
                if (!achada)
                    return falha(400, QStringLiteral("Interface %1 não encontrada em “%2”.")
                                          .arg(indice, nomeDaPonta(QJsonValue(dispositivo))));
                enlace.insert(QStringLiteral("monitorar"), true);
                enlace.insert(QStringLiteral("if_dispositivo"), dispositivo);
                enlace.insert(QStringLiteral("if_nome"), achada->nome);
                enlace.insert(QStringLiteral("if_indice"), achada->indice);
            }
        }
    }
    alterarItem(m_mapa, QStringLiteral("conexoes"), QStringLiteral("codigo"), codigo,
                [&enlace](QJsonObject& item) { item = enlace; });
    // The simulation receives the whole link under the same code, after the map, so that a change
    // of type or interface is known on both sides.
    m_simulacao.definirEnlace(enlace, agoraMs());
    return RespostaRoteirizada::json(QJsonObject{{"ok", true}});
}

RespostaRoteirizada ServidorDemo::religarEnlace(const RequisicaoGravada& r)
{
    const QJsonObject corpo = r.json();
    int codigo = 0;
    if (!inteiroDe(corpo.value(L("codigo")), codigo) || codigo <= 0)
        return falha(400, QStringLiteral("Informe o código do enlace."));
    QJsonObject enlace = enlaceDoMapa(codigo);
    if (enlace.isEmpty())
        return falha(404, QStringLiteral("Enlace não encontrado."));
    int novoCodigoPonta = 0;
    inteiroDe(corpo.value(L("novo")), novoCodigoPonta);
    // Built the same way as in salvarEnlace: an unreadable code or an unknown type gives Undefined
    // and stops below, before the map is searched.
    const QJsonValue nova = pontaDoTipo(corpo.value(L("novo_tipo")).toString(), novoCodigoPonta);
    if (nova.isUndefined())
        return falha(400, QStringLiteral("Informe o item que entra no enlace."));
    if (!pontaExiste(nova))
        return falha(404, QStringLiteral("O item que entra não está no mapa."));
    // "origem" troca a origem; qualquer outro valor, o destino.
    const QString lado = corpo.value(L("qual")).toString() == L("origem") ? QStringLiteral("origem")
                                                                          : QStringLiteral("destino");
    const QString outro = lado == L("origem") ? QStringLiteral("destino") : QStringLiteral("origem");
    const QJsonValue sai = enlace.value(lado);
    // The opposite end is compared first, to avoid a link from an item to itself; the next check
    // refuses a swap that would change nothing. Each has its own text, so the user knows which of
    // the two happened.
    if (mesmaPonta(nova, enlace.value(outro)))
        return falha(400, QStringLiteral("“%1” já é a outra ponta: o enlace não liga um item a ele mesmo.")
                              .arg(nomeDaPonta(nova)));
    if (mesmaPonta(nova, sai))
        return falha(400, QStringLiteral("“%1” já é esta ponta do enlace.").arg(nomeDaPonta(nova)));
    // The measured interface belongs to one of the ends, and that one cannot leave while
    // monitoring is on. In a link from 3 to 8 measured at 3, the 8 can be swapped and the 3
    // cannot.
    if (enlace.value(L("monitorar")).toBool() && pontaEhDispositivo(sai, enlace.value(L("if_dispositivo")).toInt()))
        return falha(400, QStringLiteral("“%1” tem a interface monitorada (%2) e não pode sair; troque antes a "
                                         "interface monitorada.")
                              .arg(nomeDaPonta(sai), enlace.value(L("if_nome")).toString()));

    const qint64 agora = agoraMs();
    // Counted before the link changes, and reported in the reply. The link keeps its code through
    // the swap, and with it the monitored interface.
    const qint64 preservadas = m_simulacao.amostrasDeConsumo(codigo, agora);
    enlace.insert(lado, nova);
    alterarItem(m_mapa, QStringLiteral("conexoes"), QStringLiteral("codigo"), codigo,
                [&enlace](QJsonObject& item) { item = enlace; });
    m_simulacao.definirEnlace(enlace, agora);
    return RespostaRoteirizada::json(QJsonObject{
        {"ok", true},
        {"enlace", QJsonObject{{"codigo", codigo},
                               {"origem", enlace.value(L("origem"))},
                               {"destino", enlace.value(L("destino"))},
                               {"amostras_preservadas", double(preservadas)}}},
    });
}

RespostaRoteirizada ServidorDemo::excluirEnlace(const RequisicaoGravada& r)
{
    int codigo = 0;
    if (!inteiroDe(r.json().value(L("codigo")), codigo) || codigo <= 0)
        return falha(400, QStringLiteral("Informe o código do enlace."));
    if (enlaceDoMapa(codigo).isEmpty())
        return falha(404, QStringLiteral("Enlace não encontrado."));
    // Has to be counted before removerEnlace, while the simulation still holds the link.
    const qint64 apagadas = m_simulacao.amostrasDeConsumo(codigo, agoraMs());
    QJsonArray conexoes;
    for (const auto& v : lista(QStringLiteral("conexoes"))) {
        if (v.toObject().value(L("codigo")).toInt() != codigo)
            conexoes.append(v);
    }
    trocarLista(QStringLiteral("conexoes"), conexoes);
    m_simulacao.removerEnlace(codigo);
    return RespostaRoteirizada::json(QJsonObject{{"ok", true}, {"amostras_apagadas", double(apagadas)}});
}

RespostaRoteirizada ServidorDemo::salvarConexaoRedes(const RequisicaoGravada& r)
{
    const QJsonObject corpo = r.json();
    int origem = 0, destino = 0;
    // Unreadable codes leave 0 and are refused by the next check. Here both ends are networks, so
    // plain numbers are enough and no "obj:" form is needed.
    inteiroDe(corpo.value(L("origem")), origem);
    inteiroDe(corpo.value(L("destino")), destino);
    if (origem <= 0 || destino <= 0)
        return falha(400, QStringLiteral("Informe as duas redes."));
    if (nomeNaLista(QStringLiteral("redes"), origem).isEmpty()
        || nomeNaLista(QStringLiteral("redes"), destino).isEmpty())
        return falha(404, QStringLiteral("Rede não encontrada."));
    if (origem == destino)
        return falha(400, QStringLiteral("Escolha duas redes diferentes."));
    const QString tipo = corpo.value(L("tipo")).toString();
    if (!emCatalogo(catalogos(), QStringLiteral("tipos_enlace_rede"), tipo))
        return falha(400, QStringLiteral("Escolha o tipo de enlace."));
    QJsonArray conexoes = lista(QStringLiteral("redeConexoes"));
    // The pair is compared in both directions: with 2 to 5 stored, 5 to 2 is refused too. Two
    // networks therefore get one connection through this route, whatever the type.
    for (const auto& v : conexoes) {
        const QJsonObject c = v.toObject();
        const int a = c.value(L("origem")).toInt();
        const int b = c.value(L("destino")).toInt();
        if ((a == origem && b == destino) || (a == destino && b == origem))
            return falha(400, QStringLiteral("Estas redes já estão ligadas."));
    }
    // These connections have a count of codes apart from the links between devices, so the same
    // number can exist in both lists. They go only into the map, not into the simulation.
    const int codigo = novoCodigo(QStringLiteral("redeConexoes"));
    conexoes.append(QJsonObject{{"codigo", codigo}, {"origem", origem}, {"destino", destino}, {"tipo", tipo}});
    trocarLista(QStringLiteral("redeConexoes"), conexoes);
    return RespostaRoteirizada::json(QJsonObject{{"ok", true}, {"conexao", QJsonObject{{"codigo", codigo}}}});
}

RespostaRoteirizada ServidorDemo::excluirConexaoRedes(const RequisicaoGravada& r)
{
    int codigo = 0;
    if (!inteiroDe(r.json().value(L("codigo")), codigo) || codigo <= 0)
        return falha(400, QStringLiteral("Informe o código da conexão."));
    QJsonArray restantes;
    bool achou = false;
    // One pass both looks for the code and gathers what stays; the new list is stored only when
    // something was found.
    for (const auto& v : lista(QStringLiteral("redeConexoes"))) {
        if (v.toObject().value(L("codigo")).toInt() == codigo)
            achou = true;
        else
            restantes.append(v);
    }
    if (!achou)
        return falha(404, QStringLiteral("Conexão entre redes não encontrada."));
    trocarLista(QStringLiteral("redeConexoes"), restantes);
    return RespostaRoteirizada::json(QJsonObject{{"ok", true}});
}

// --- Interfaces ------------------------------------------------------------------

QList<ServidorDemo::Interface> ServidorDemo::interfacesDe(int codigo) const
{
    // Builds a fixed set of ports for the type of device and then lays over it the interfaces that
    // links really monitor, so the list agrees with the map. An unknown device gives an empty
    // list.
    const QJsonObject no = dispositivoDoMapa(codigo);
    if (no.isEmpty())
        return {};
    const QString tipo = no.value(L("tipo")).toString();

    // As interfaces que os enlaces monitoram, com índice e nome que o mapa já conhece.
    QList<Interface> medidas;
    for (const auto& v : lista(QStringLiteral("conexoes"))) {
        const QJsonObject e = v.toObject();
        if (!e.value(L("monitorar")).toBool() || e.value(L("if_dispositivo")).toInt() != codigo)
            continue;
        Interface i;
        // The map may hold the index as a number or as text. One that does not give a positive
        // number is left out a few lines below.
        i.indice = textoDoIndice(e.value(L("if_indice"))).toInt();
        i.nome = e.value(L("if_nome")).toString();
        i.enlace = e.value(L("codigo")).toInt();
        // The description names the item on the other side: when this device is the origin the
        // destination is taken, otherwise the origin.
        const QJsonValue outra = pontaEhDispositivo(e.value(L("origem")), codigo) ? e.value(L("destino"))
                                                                                  : e.value(L("origem"));
        i.descricao = QStringLiteral("enlace com %1").arg(nomeDaPonta(outra));
        if (i.indice > 0)
            medidas.append(i);
    }
    // Asks for a digit right after the prefix: "ge-0/0/1" matches "ge-" and "sfp3" matches "sfp",
    // but "sfp-sfpplus1" does not. That digit tells two of the switch port layouts apart.
    auto usaPrefixo = [&medidas](const char* prefixo) {
        for (const Interface& i : medidas) {
            if (i.nome.startsWith(QLatin1String(prefixo)) && i.nome.size() > int(qstrlen(prefixo))
                && i.nome.at(int(qstrlen(prefixo))).isDigit())
                return true;
        }
        return false;
    };

    QList<Interface> todas;
    auto por = [&todas](int indice, const QString& nome, const QString& descricao = {}) {
        Interface i;
        i.indice = indice;
        i.nome = nome;
        i.descricao = descricao;
        todas.append(i);
    };
    // The index and the number in the name advance together but can start apart: serie(25,
    // "sfp-sfpplus%1", 1, 4) gives index 25 to sfp-sfpplus1 and 28 to sfp-sfpplus4.
    auto serie = [&por](int primeiro, const QString& modelo, int de, int ate) {
        for (int n = de; n <= ate; ++n)
            por(primeiro + n - de, modelo.arg(n));
    };
    if (tipo == L("ROTEADOR")) {
        serie(1, QStringLiteral("sfp-sfpplus%1"), 1, 4);
        serie(5, QStringLiteral("ether%1"), 1, 8);
        por(13, QStringLiteral("lo"));
        por(14, QStringLiteral("vlan100"), QStringLiteral("gerência"));
        por(15, QStringLiteral("pppoe-out1"), QStringLiteral("trânsito de reserva"));
        // As VLANs e as sessões PPPoE dos clientes, como num concentrador de verdade.
        for (int v = 0; v < 24; ++v)
            por(16 + v, QStringLiteral("vlan%1").arg(101 + v), QStringLiteral("clientes bloco %1").arg(v + 1));
        // The ranges follow one another without overlap: VLANs at 16 to 39, these sessions at 40
        // to 51, then 52 and 53. Changing a quantity means shifting the ones after it.
        for (int p = 0; p < 12; ++p)
            por(40 + p, QStringLiteral("pppoe-cliente%1").arg(p + 1));
        por(52, QStringLiteral("wg-gerencia"), QStringLiteral("VPN da gerência"));
        por(53, QStringLiteral("bridge-clientes"));
    } else if (tipo == L("SWITCH")) {
        // A switch has three port layouts, and the names already monitored in the map choose
        // which. Without a match the last one is used.
        if (usaPrefixo("ge-")) {
            for (int n = 1; n <= 24; ++n)
                por(n, QStringLiteral("ge-0/0/%1").arg(n));
            por(25, QStringLiteral("xe-0/1/0"), QStringLiteral("uplink"));
            por(26, QStringLiteral("xe-0/1/1"));
            por(27, QStringLiteral("vlan.10"), QStringLiteral("gerência"));
        } else if (usaPrefixo("sfp")) {
            serie(1, QStringLiteral("sfp%1"), 1, 4);
            serie(5, QStringLiteral("ether%1"), 5, 24);
            por(25, QStringLiteral("bridge1"));
            por(26, QStringLiteral("vlan10"), QStringLiteral("gerência"));
        } else {
            serie(1, QStringLiteral("ether%1"), 1, 24);
            serie(25, QStringLiteral("sfp-sfpplus%1"), 1, 4);
            por(29, QStringLiteral("bridge1"));
            por(30, QStringLiteral("vlan10"), QStringLiteral("gerência"));
        }
    } else if (tipo == L("FIREWALL")) {
        serie(1, QStringLiteral("ether%1"), 1, 8);
        por(11, QStringLiteral("bond-wan"), QStringLiteral("trânsitos"));
        por(12, QStringLiteral("bond-lan"));
        por(13, QStringLiteral("lo"));
        por(14, QStringLiteral("wg-filiais"), QStringLiteral("VPN das filiais"));
    } else if (tipo == L("OLT")) {
        por(1, QStringLiteral("ether1"), QStringLiteral("gerência"));
        por(2, QStringLiteral("sfp-sfpplus1"), QStringLiteral("uplink"));
        por(3, QStringLiteral("sfp-sfpplus2"));
        for (int n = 0; n < 16; ++n)
            por(4 + n, QStringLiteral("pon%1").arg(n), QStringLiteral("PON %1").arg(n + 1));
    } else if (tipo == L("RADIO")) {
        por(1, QStringLiteral("ether1"), QStringLiteral("PoE / gerência"));
        por(2, QStringLiteral("wlan1"));
        por(3, QStringLiteral("ether2"));
    } else if (tipo == L("CPE")) {
        por(1, QStringLiteral("ether1"), QStringLiteral("LAN do cliente"));
        por(2, QStringLiteral("wlan1"));
    } else if (tipo == L("ACCESS_POINT")) {
        por(1, QStringLiteral("ether1"));
        por(2, QStringLiteral("wlan1"), QStringLiteral("2,4 GHz"));
        por(3, QStringLiteral("wlan2"), QStringLiteral("5 GHz"));
        por(4, QStringLiteral("br-lan"));
    } else if (tipo == L("SERVIDOR")) {
        por(1, QStringLiteral("eth0"));
        por(2, QStringLiteral("eth1"));
        por(3, QStringLiteral("lo"));
        por(4, QStringLiteral("docker0"));
    } else if (tipo == L("STORAGE")) {
        por(1, QStringLiteral("eth0"));
        por(2, QStringLiteral("eth1"));
        por(3, QStringLiteral("bond0"), QStringLiteral("replicação"));
    } else {
        // Any other type gets a single port, so that even an uncommon device has something to
        // list.
        por(1, QStringLiteral("eth0"));
    }

    // As medidas mandam: tomam o lugar de quem tem o mesmo índice ou o mesmo nome.
    for (const Interface& m : std::as_const(medidas)) {
        // Index and name are both tested because one measured interface can clash with two ports:
        // index 3 named "ether9" takes the place of ether3 and of ether9. If two links measure the
        // same interface, the last one stays.
        todas.removeIf([&m](const Interface& i) { return i.indice == m.indice || i.nome == m.nome; });
        todas.append(m);
    }
    // The measured ones were appended at the end, so sorting puts them back among the others.
    std::sort(todas.begin(), todas.end(), [](const Interface& a, const Interface& b) { return a.indice < b.indice; });
    // Done last, over the final list, so measured and fixed ports get their speed by the same
    // rule.
    for (Interface& i : todas)
        i.velocidade = velocidadeDaInterface(i.nome, tipo);
    return todas;
}

RespostaRoteirizada ServidorDemo::interfacesAoVivo(const RequisicaoGravada& r) const
{
    const int codigo = inteiroDaConsulta(QUrlQuery(r.consulta), QStringLiteral("dispositivo"));
    if (codigo == 0 || dispositivoDoMapa(codigo).isEmpty())
        return falha(404, QStringLiteral("Dispositivo não encontrado."));
    // May be null when the simulation does not know the code; coletado then stays false and the
    // reply brings an empty list with "ok", not an error.
    const SimulacaoDemo::Dispositivo* d = m_simulacao.dispositivo(codigo);
    QJsonArray interfaces;
    // Sem nenhuma coleta o Coletor ainda não descobriu interface alguma.
    const bool coletado =
        d && d->perfil != SimulacaoDemo::Perfil::Novo && d->perfil != SimulacaoDemo::Perfil::NaoMonitorado;
    if (coletado) {
        const bool noAr = d->status == L("online");
        for (const Interface& i : interfacesDe(codigo)) {
            // Null says there is no reading, 0 says the port is idle. The rates of a device that
            // is not online stay null, and so do those of an unmeasured "lo".
            QJsonValue entrada = QJsonValue::Null, saida = QJsonValue::Null;
            double e = 0, s = 0;
            // A measured port uses the simulated traffic of its link, the same source the map
            // relies on for that link. When trafegoAgora has nothing to give, the port falls to
            // the background traffic below.
            if (noAr && i.enlace > 0 && m_simulacao.trafegoAgora(i.enlace, e, s)) {
                entrada = e;
                saida = s;
            } else if (noAr && i.nome != L("lo")) {
                // Tráfego de fundo, fixo por porta; um quarto das portas está parada.
                const int fracao = (codigo * 31 + i.indice * 17) % 100;
                // Device 2, port 4 gives (62 + 68) % 100 = 30; at 1e9 that is 6,000,000 in and
                // 2,400,000 out. Port 3 gives 13, under 25, and is idle. Being computed from the
                // codes, the values do not jump between refreshes.
                const double teto = i.velocidade > 0 ? i.velocidade : 1e8;
                entrada = fracao < 25 ? 0.0 : std::round(teto * fracao / 100.0 * 0.02);
                saida = fracao < 25 ? 0.0 : std::round(teto * fracao / 100.0 * 0.008);
            }
            interfaces.append(QJsonObject{
                {"indice", i.indice},
                {"nome", i.nome},
                {"descricao", i.descricao},
                {"categoria", categoriaDaInterface(i.nome)},
                {"velocidade", i.velocidade},
                {"entrada", entrada},
                {"saida", saida},
            });
        }
    }
    return RespostaRoteirizada::json(QJsonObject{{"ok", true}, {"dispositivo", codigo}, {"interfaces", interfaces}});
}

// --- Comandos ----------------------------------------------------------------------

RespostaRoteirizada ServidorDemo::enfileirarComando(const RequisicaoGravada& r)
{
    const QJsonObject corpo = r.json();
    int dispositivo = 0;
    if (!inteiroDe(corpo.value(L("dispositivo")), dispositivo) || dispositivo <= 0)
        return falha(400, QStringLiteral("Informe o dispositivo."));
    const QJsonObject no = dispositivoDoMapa(dispositivo);
    if (no.isEmpty())
        return falha(404, QStringLiteral("Dispositivo não encontrado."));
    const QString tipo = corpo.value(L("tipo")).toString();
    const QString nome = no.value(L("nome")).toString();
    const QString endereco = no.value(L("endereco")).toString();
    const SimulacaoDemo::Dispositivo* d = m_simulacao.dispositivo(dispositivo);
    // The outcome is decided now: the branches below write the whole output and the final status,
    // and statusDoComando only reveals them bit by bit. A device that changes state meanwhile does
    // not alter a command already accepted.
    const bool noAr = d && d->status == L("online");

    Comando c;
    c.dispositivo = dispositivo;
    c.tipo = tipo;
    if (tipo == L("PING")) {
        // O destino vai para o equipamento: só nome ou endereço, nada que vire outro comando.
        static const QRegularExpression alvo(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9.:-]{0,252}$"));
        const QString destino = corpo.value(L("destino")).toString().trimmed();
        // The first character has to be a letter or a digit, so something like "-f" is refused,
        // and so are spaces and semicolons. The total length goes up to 253.
        if (!alvo.match(destino).hasMatch())
            return falha(400, QStringLiteral("Informe um destino válido (IP ou hostname)."));
        // Stays 4 when the field is absent. The range from 1 to 100 is also what lets saidaDoPing
        // divide by the count.
        int contagem = 4;
        if (corpo.contains(L("contagem")) && (!inteiroDe(corpo.value(L("contagem")), contagem) || contagem < 1
                                               || contagem > 100))
            return falha(400, QStringLiteral("Número de pacotes inválido."));
        // The number is taken after the checks, so a refused command does not use one up, and the
        // first code is above the 0 that statusDoComando rejects.
        c.codigo = ++m_ultimoComando;
        if (noAr) {
            // The seed mixes command and device, so a repeated ping shows other times while each
            // command keeps its own output.
            c.linhas = saidaDoPing(destino, contagem, quint32(c.codigo * 7919 + dispositivo));
            c.final = QStringLiteral("CONCLUIDO");
        } else {
            c.linhas = QStringList{QStringLiteral("Conectando a %1 (%2)…").arg(nome, endereco),
                                   QStringLiteral("Sem resposta do equipamento: ele está fora do ar.")};
            c.final = QStringLiteral("ERRO");
        }
    } else if (tipo == L("REINICIAR")) {
        // Confirmação é o nome do equipamento, conferido aqui de novo.
        if (corpo.value(L("confirmacao")).toString().trimmed() != nome.trimmed())
            return falha(400, QStringLiteral("Confirmação não confere."));
        c.codigo = ++m_ultimoComando;
        c.linhas = QStringList{QStringLiteral("Conectando a %1 (%2)…").arg(nome, endereco)};
        // The restart itself does not happen here: statusDoComando applies it when the client
        // first sees the end of the output.
        if (noAr) {
            c.linhas << QStringLiteral("Conectado. Enviando o pedido de reinício…")
                     << QStringLiteral("O equipamento aceitou e está reiniciando; ele volta em cerca de 2 minutos.");
            c.final = QStringLiteral("CONCLUIDO");
        } else {
            c.linhas << QStringLiteral("Sem resposta do equipamento: o reinício não foi enviado.");
            c.final = QStringLiteral("ERRO");
        }
    } else if (tipo == L("HABILITAR_SNMP")) {
        const QJsonObject ficha = m_cadastro.value(QString::number(dispositivo)).toObject();
        const QJsonObject coleta = ficha.value(L("coleta")).toObject();
        const QString usuario = ficha.value(L("credenciais")).toObject().value(L("usuario")).toString();
        // Port 22 stands in when the register has none.
        const int porta = coleta.value(L("ssh_porta")).toInt(22);
        c.codigo = ++m_ultimoComando;
        // The final status comes on the fifth query: one pending, three with part of the output,
        // then the whole. The branch without access lowers this to 3, since it has only two lines
        // to show.
        c.consultasAteFim = 5;
        c.linhas = QStringList{QStringLiteral("[1/5] Conferindo o acesso SSH de %1…").arg(nome)};
        // Access is checked before reachability, so a device without registered SSH access or user
        // gets that explanation even when it is also offline.
        if (!coleta.value(L("acesso_ssh")).toBool() || usuario.isEmpty()) {
            c.linhas << QStringLiteral("“%1” não tem acesso SSH e credenciais cadastrados. Cadastre-os na aba "
                                       "Coleta e tente de novo.")
                            .arg(nome);
            c.final = QStringLiteral("ERRO");
            c.consultasAteFim = 3;
        } else if (!noAr) {
            c.linhas << QStringLiteral("[2/5] Conectando por SSH em %1:%2 como %3…").arg(endereco).arg(porta).arg(usuario)
                     << QStringLiteral("Sem resposta por SSH: o equipamento está fora do ar.");
            c.final = QStringLiteral("ERRO");
        } else {
            const QString reconhecido = ficha.value(L("reconhecimento")).toString();
            // The collection method only chooses which commands appear in the text; nothing is
            // sent to any device. An empty recognition falls back on the label of the type.
            const bool routeros = coleta.value(L("metodo")).toString() == L("ROUTEROS");
            c.linhas << QStringLiteral("[2/5] Conectando por SSH em %1:%2 como %3… conectado.")
                            .arg(endereco)
                            .arg(porta)
                            .arg(usuario)
                     << QStringLiteral("[3/5] Equipamento reconhecido: %1")
                            .arg(reconhecido.isEmpty() ? rotuloDoTipo(no.value(L("tipo")).toString()) : reconhecido)
                     << (routeros ? QStringLiteral("      > /snmp set enabled=yes trap-version=2")
                                  : QStringLiteral("      > snmp-server enable"))
                     << (routeros ? QStringLiteral("      > /snmp community set [find default=yes] read-access=yes "
                                                   "write-access=no addresses=10.0.0.10/32")
                                  : QStringLiteral("      > snmp-server community <oculta> ro 10.0.0.10"))
                     << QStringLiteral("[4/5] Configuração aplicada: somente leitura, acesso só do servidor de "
                                       "monitoramento.")
                     << QStringLiteral("[5/5] Testando a leitura SNMP a partir do servidor… sysUpTime respondeu.")
                     << QStringLiteral("SNMP habilitado. A próxima coleta já usa o agente.");
            c.final = QStringLiteral("CONCLUIDO");
        }
    } else {
        return falha(400, QStringLiteral("Tipo de comando desconhecido: use PING, REINICIAR ou HABILITAR_SNMP."));
    }
    // Refusals have already returned, so what is stored has a code, its lines and a final status.
    m_comandos.insert(c.codigo, c);
    return RespostaRoteirizada::json(QJsonObject{{"ok", true}, {"codigo", c.codigo}});
}

RespostaRoteirizada ServidorDemo::statusDoComando(const RequisicaoGravada& r)
{
    const int codigo = inteiroDaConsulta(QUrlQuery(r.consulta), QStringLiteral("codigo"));
    auto it = m_comandos.find(codigo);
    if (codigo == 0 || it == m_comandos.end())
        return falha(404, QStringLiteral("Comando não encontrado."));
    // A reference, not a copy: the number of queries and the applied mark have to survive until
    // the next request. Progress depends on how many times the client asks, not on the time
    // elapsed.
    Comando& c = *it;
    ++c.consultas;
    // Primeira consulta: ainda na fila; depois a saída vai crescendo até o fim.
    QString status;
    QStringList parte;
    if (c.consultas == 1) {
        status = QStringLiteral("PENDENTE");
    } else if (c.consultas < c.consultasAteFim) {
        status = QStringLiteral("PROCESSANDO");
        // With 4 lines and 5 queries, the second shows 4 * 1 / 4 = 1 line, the third 2 and the
        // fourth 3. With 2 lines the second would give 0, and the minimum of 1 avoids an empty
        // output. The divisor is at least 2, since this branch needs a query between the first and
        // the last.
        const qsizetype n = qMax<qsizetype>(1, c.linhas.size() * (c.consultas - 1) / (c.consultasAteFim - 1));
        parte = c.linhas.mid(0, n);
    } else {
        status = c.final;
        parte = c.linhas;
        // The mark makes the restart happen once, at the first query that delivers the end;
        // without it, each further query would restart the device again. The 120 * 1000 ms match
        // the two minutes promised in the output.
        if (!c.aplicado && c.tipo == L("REINICIAR") && c.final == L("CONCLUIDO"))
            m_simulacao.reiniciar(c.dispositivo, agoraMs(), 120 * 1000);
        c.aplicado = true;
    }
    return RespostaRoteirizada::json(QJsonObject{{"ok", true},
                                                 {"codigo", c.codigo},
                                                 {"dispositivo", c.dispositivo},
                                                 {"tipo", c.tipo},
                                                 {"status", status},
                                                 {"resultado", parte.join(QLatin1Char('\n'))}});
}

} // namespace zarn::teste
