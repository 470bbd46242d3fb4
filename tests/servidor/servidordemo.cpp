#include "servidor/servidordemo.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>
#include <cmath>
#include <functional>

namespace zarn::teste {

namespace {

using L = QLatin1String;

constexpr double LIMITE_MAPA = 20000;

RespostaRoteirizada falha(int status, const QString& mensagem)
{
    return RespostaRoteirizada::json(QJsonObject{{"ok", false}, {"mensagem", mensagem}}, status);
}

qint64 agoraMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// Inteiro positivo da consulta; 0 quando falta ou não é número.
int inteiroDaConsulta(const QUrlQuery& q, const QString& chave)
{
    bool ok = false;
    const int n = q.queryItemValue(chave).toInt(&ok);
    return ok && n > 0 ? n : 0;
}

// Troca o item de uma lista do mapa cujo campo chave vale codigo.
bool alterarItem(QJsonObject& mapa, const QString& lista, const QString& chave, int codigo,
                 const std::function<void(QJsonObject&)>& mudar)
{
    QJsonObject m = mapa.value(L("mapa")).toObject();
    QJsonArray itens = m.value(lista).toArray();
    for (qsizetype i = 0; i < itens.size(); ++i) {
        QJsonObject item = itens.at(i).toObject();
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
    if (v.toString() == L("SIM") || v.toString() == L("NAO")) {
        saida = v.toString() == L("SIM");
        return true;
    }
    return false;
}

// Inteiro dentro da faixa, como número ou como texto de dígitos.
bool lerInteiroPrefs(const QJsonValue& v, double minimo, double maximo, double& saida)
{
    bool ok = v.isDouble();
    double n = v.toDouble();
    if (v.isString())
        n = double(v.toString().toLongLong(&ok));
    if (!ok || n != std::floor(n) || n < minimo || n > maximo)
        return false;
    saida = n;
    return true;
}

} // namespace

ServidorDemo::ServidorDemo(QObject* pai) : QObject(pai), m_servidor(this)
{
    m_mapa = lerAmostraJson(QStringLiteral("mapa.json"));
    m_cadastro = lerAmostraJson(QStringLiteral("dispositivos.json"));

    // A contagem de cada sala sai dos próprios dispositivos, para nunca discordar.
    QHash<int, int> porSala;
    for (const auto& v : m_mapa.value(L("mapa")).toObject().value(L("dispositivos")).toArray())
        ++porSala[v.toObject().value(L("sala")).toInt()];
    QJsonArray salas = m_mapa.value(L("salas")).toArray();
    for (qsizetype i = 0; i < salas.size(); ++i) {
        QJsonObject sala = salas.at(i).toObject();
        sala.insert(QStringLiteral("dispositivos"), porSala.value(sala.value(L("codigo")).toInt()));
        salas.replace(i, sala);
    }
    m_mapa.insert(QStringLiteral("salas"), salas);

    m_simulacao.montar(m_mapa, m_cadastro, agoraMs());
    definirLogin(QStringLiteral("demo"), QStringLiteral("demo"));
    registrarRotas();
}

void ServidorDemo::definirLogin(const QString& usuario, const QString& senha)
{
    if (!m_usuario.isEmpty())
        m_servidor.removerUsuario(m_usuario);
    m_usuario = usuario;
    QJsonObject dados = lerAmostraJson(QStringLiteral("usuario_demo.json"));
    dados.insert(QStringLiteral("usuario"), usuario);
    m_dadosUsuario = dados;
    m_servidor.definirUsuario(usuario, senha, dados);
}

bool ServidorDemo::iniciar(const QHostAddress& endereco, quint16 porta)
{
    return m_servidor.iniciar(endereco, porta);
}

QByteArray ServidorDemo::lerAmostra(const QString& nome)
{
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
    RespostaRoteirizada r;
    r.corpo = lerAmostra(amostra);
    // Amostra que falta é erro de quem registrou a rota: responde 500 para aparecer logo.
    if (r.corpo.isEmpty()) {
        r.status = 500;
        r.corpo = QJsonDocument(QJsonObject{{"ok", false},
                                            {"mensagem", QStringLiteral("amostra ausente: ") + amostra}})
                      .toJson(QJsonDocument::Compact);
    }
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
    const QString GET = QStringLiteral("GET");
    const QString POST = QStringLiteral("POST");
    // Sessão: embutida no ServidorTeste.
    rotaArquivo(GET, QStringLiteral("/versao.php"), QStringLiteral("versao.json"), false);
    rotaArquivo(GET, QStringLiteral("/sobre.php"), QStringLiteral("sobre.json"));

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
    rotaManipulador(GET, QStringLiteral("/app/consumo_dados.php"),
                    [this](const RequisicaoGravada& r) { return consumo(r); });
    rotaManipulador(GET, QStringLiteral("/app/tema.php"), [this](const RequisicaoGravada&) {
        return RespostaRoteirizada::json(QJsonObject{{"ok", true}, {"tema", m_tema}});
    });
    rotaManipulador(POST, QStringLiteral("/app/tema.php"),
                    [this](const RequisicaoGravada& r) { return salvarTema(r); });
}

QJsonObject ServidorDemo::dispositivoDoMapa(int codigo) const
{
    for (const auto& v : m_mapa.value(L("mapa")).toObject().value(L("dispositivos")).toArray()) {
        if (v.toObject().value(L("codigo")).toInt() == codigo)
            return v.toObject();
    }
    return {};
}

QString ServidorDemo::nomeNaLista(const QString& lista, int codigo) const
{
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
        auto alerta = [&base](const QString& severidade, const QString& mensagem, const QJsonValue& idade) {
            QJsonObject a = base;
            a.insert("severidade", severidade);
            a.insert("mensagem", mensagem);
            if (!idade.isNull())
                a.insert("idade_seg", idade);
            return a;
        };
        const QString status = estado.value(L("status")).toString();
        const qint64 desde = (agora - d->desdeMs) / 1000;
        if (status == L("offline")) {
            criticos.append(alerta(QStringLiteral("critico"), QStringLiteral("Sem resposta ao ping."), double(desde)));
        } else if (status == L("sem_dado") && d->perfil == SimulacaoDemo::Perfil::Novo) {
            informativos.append(
                alerta(QStringLiteral("info"), QStringLiteral("Aguardando a primeira coleta."), QJsonValue::Null));
        } else if (status == L("sem_dado")) {
            avisos.append(alerta(QStringLiteral("aviso"), QStringLiteral("A coleta SNMP não respondeu; o ping responde."),
                                 double(desde)));
        } else if (status == L("online")) {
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
    horas = horas == 0 ? 24 : qMin(horas, 720);
    return RespostaRoteirizada::json(QJsonObject{
        {"ok", true},
        {"dispositivo", QJsonObject{{"codigo", codigo}, {"nome", no.value(L("nome"))}}},
        {"horas", horas},
        {"series", m_simulacao.seriesDispositivo(codigo, horas, QDateTime::currentDateTime())},
    });
}

RespostaRoteirizada ServidorDemo::consumo(const RequisicaoGravada& r) const
{
    const QUrlQuery q(r.consulta);
    const int codigo = inteiroDaConsulta(q, QStringLiteral("conexao"));
    if (codigo == 0 || !m_simulacao.temEnlace(codigo))
        return falha(404, QStringLiteral("Enlace não encontrado."));
    const QDateTime agora = QDateTime::currentDateTime();
    QDateTime de, ate;
    if (q.hasQueryItem(QStringLiteral("de")) || q.hasQueryItem(QStringLiteral("ate"))) {
        const QString formato = QStringLiteral("yyyy-MM-dd");
        const QDate d0 = QDate::fromString(q.queryItemValue(QStringLiteral("de")), formato);
        const QDate d1 = QDate::fromString(q.queryItemValue(QStringLiteral("ate")), formato);
        if (!d0.isValid() || !d1.isValid() || d0 > d1)
            return falha(400, QStringLiteral("Período inválido."));
        de = d0.startOfDay();
        ate = d1.endOfDay();
    } else {
        int horas = inteiroDaConsulta(q, QStringLiteral("horas"));
        horas = horas == 0 ? 8 : qMin(horas, 24 * 366);
        ate = agora;
        de = agora.addSecs(-qint64(horas) * 3600);
    }
    return RespostaRoteirizada::json(m_simulacao.consumoEnlace(codigo, de, ate, agora));
}

RespostaRoteirizada ServidorDemo::salvarPosicao(const RequisicaoGravada& r)
{
    const QJsonObject corpo = r.json();
    const QString tipo = corpo.value(L("tipo")).toString();
    const QJsonValue codigo = corpo.value(L("codigo"));
    const QJsonValue x = corpo.value(L("x"));
    const QJsonValue y = corpo.value(L("y"));
    if (!codigo.isDouble() || !x.isDouble() || !y.isDouble())
        return falha(400, QStringLiteral("Informe codigo, x e y."));
    const double px = x.toDouble();
    const double py = y.toDouble();
    if (px < 0 || py < 0 || px > LIMITE_MAPA || py > LIMITE_MAPA)
        return falha(400, QStringLiteral("Posição fora do mapa."));
    auto mover = [px, py](QJsonObject& item) {
        item.insert(QStringLiteral("x"), qRound(px));
        item.insert(QStringLiteral("y"), qRound(py));
    };
    if (tipo == L("DISPOSITIVO")) {
        if (!alterarItem(m_mapa, QStringLiteral("dispositivos"), QStringLiteral("codigo"), codigo.toInt(), mover))
            return falha(404, QStringLiteral("Dispositivo não encontrado."));
    } else if (tipo == L("OBJETO")) {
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
    if (!temas.contains(tema))
        return falha(400, QStringLiteral("Tema desconhecido."));
    m_tema = tema;
    return RespostaRoteirizada::json(QJsonObject{{"ok", true}, {"tema", m_tema}});
}

} // namespace zarn::teste
