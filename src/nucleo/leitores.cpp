/*
 * Turns parsed JSON replies into the structs the application works with. The functions that take a
 * whole reply pick out its arrays and objects and hand each element to a reader for one item,
 * which converts the fields through the helpers of leituras.h and so settles what a missing value
 * becomes. The bulky data takes faster routes: map nodes and links are read in one pass over their
 * keys, and live state is read through QCborMap. Nothing read is kept from one call to the next,
 * so the caller's structs hold the only result.
 */
#include "nucleo/leitores.h"

#include <QCborMap>
#include <QCoreApplication>
#include <QDateTime>
#include <QVarLengthArray>

#include <limits>
#include <utility>

#include "nucleo/leituras.h"

namespace zarn {

namespace {

using L = QLatin1String;

// Número ausente ou null dá -1; o resto vai pela leitura de número.
template <typename Valor>
double numeroOuSemValor(const Valor& v)
{
    // This is a template because the live state hands over CBOR values while the panel hands over
    // QJsonValue, and both must follow the same -1 rule.
    return lerNumero(v, -1);
}

// Idade de amostra: ausente ou null é -1; fração ou texto dão 0.
template <typename Valor>
int idade(const Valor& v)
{
    return lerInteiroOpcional(v, -1, 0);
}

// Textos que se repetem em milhares de itens da mesma resposta ("online",
// "offline"): cada item guarda uma cópia compartilhada do primeiro igual,
// e não uma alocação sua que ficaria espalhada na memória. Só os primeiros
// textos diferentes entram, para a procura seguir curta.
class TextosRepetidos {
public:
    // Returns the stored text equal to the argument, or stores the argument if it is new and there
    // is room. QString shares its buffer on copy, so 3000 items saying "online" end up pointing at
    // the buffer of the first one.
    QString compartilhar(QString texto)
    {
        // Vazio fica como veio: um texto nulo e um vazio comparam iguais.
        if (texto.isEmpty())
            return texto;
        for (const QString& visto : m_vistos) {
            if (visto == texto)
                return visto;
        }
        // Once the list is full, a further new text is returned as it came and simply is not
        // shared; the result is still correct.
        if (m_vistos.size() < MAXIMO)
            m_vistos.append(texto);
        return texto;
    }

private:
    // The same number caps the list and sizes its inline storage, so the list itself never needs a
    // heap allocation.
    static constexpr qsizetype MAXIMO = 8;
    QVarLengthArray<QString, MAXIMO> m_vistos;
};

// O estado chega com milhares de nós e enlaces a cada 5 s. O item é lido
// como QCborMap, que é a mesma memória do QJsonObject: a busca de cada campo
// ali compara a chave guardada sem montar um QString e sem copiar o valor
// num QJsonValue. As chaves de um objeto do parse são únicas (fica a última
// repetida), então a busca acha o mesmo valor que QJsonObject::value; o que
// não aparece fica com o padrão de Estado, que é o da leitura.
void lerEstadoEm(const QCborMap& item, Estado& e, TextosRepetidos* textos)
{
    // Fields that are absent are left untouched here, so the caller must pass a freshly built
    // Estado; values from an earlier reading would otherwise survive. The end iterator is taken
    // once and serves all the lookups, because the map is not changed.
    const auto fim = item.constEnd();
    auto it = item.constFind(L("status"));
    if (it != fim)
        e.status = textos ? textos->compartilhar(lerTexto(it.value())) : lerTexto(it.value());
    if ((it = item.constFind(L("cpu"))) != fim)
        e.cpu = numeroOuSemValor(it.value());
    if ((it = item.constFind(L("memoria"))) != fim)
        e.memoria = numeroOuSemValor(it.value());
    if ((it = item.constFind(L("latencia"))) != fim)
        e.latencia = numeroOuSemValor(it.value());
    if ((it = item.constFind(L("idade_seg"))) != fim)
        e.idade_seg = idade(it.value());
}

// A parte ao vivo de um enlace, do mesmo jeito; o que falta é sem amostra.
void lerEnlaceAoVivoEm(const QCborMap& item, Enlace& enlace)
{
    // Unlike the node state, absent fields are written as -1 explicitly. The link passed in may
    // already hold an older sample, and that sample must not look current when the reply no longer
    // brings one.
    const auto fim = item.constEnd();
    auto it = item.constFind(L("entrada_bps"));
    enlace.entrada_bps = it != fim ? numeroOuSemValor(it.value()) : -1;
    it = item.constFind(L("saida_bps"));
    enlace.saida_bps = it != fim ? numeroOuSemValor(it.value()) : -1;
    it = item.constFind(L("idade_seg"));
    enlace.idade_seg = it != fim ? idade(it.value()) : -1;
}

// Reserva só quando há o que guardar: reserve(0) já aloca, e uma lista vazia
// com memória compara com a nula por memcmp(ptr, nullptr, 0) no Qt 6.4 (UB).
template <typename Lista>
void reservar(Lista& lista, qsizetype n)
{
    if (n > 0)
        lista.reserve(n);
}

QSet<int> lerCodigos(const QJsonArray& lista)
{
    // Being a set, it drops repeated codes: [3, 3, 5] becomes {3, 5}. The order of the list is
    // lost.
    QSet<int> s;
    reservar(s, lista.size());
    for (const auto& v : lista)
        s.insert(lerInteiro(v, 0));
    return s;
}

// Código de enlace na chave do objeto: inteiro decimal de 32 bits (sinal
// opcional e dígitos ASCII, nada mais), ou 0. Lido à mão: são milhares de
// chaves a cada resposta de estado.
int codigoDaChave(const QString& chave)
{
    const qsizetype n = chave.size();
    qsizetype i = 0;
    const bool negativo = n > 0 && chave.at(0) == u'-';
    if (n > 0 && (negativo || chave.at(0) == u'+'))
        i = 1;
    // Covers both an empty key and a lone sign, neither of which has a digit to read.
    if (i == n)
        return 0;
    // Em 64 bits cabe o limite de 32 mais um dígito: passou dele, sai.
    const qint64 limite = negativo ? -qint64(std::numeric_limits<int>::min())
                                   : qint64(std::numeric_limits<int>::max());
    // The magnitude is built up without its sign and compared after each digit. "-12" goes 1, 12
    // and returns -12; "2147483648" passes the positive limit at its last digit and gives 0, while
    // "-2147483648" still fits, because the negative limit is one higher. Checking inside the loop
    // also keeps a very long key from overflowing the 64 bits.
    qint64 valor = 0;
    for (; i < n; ++i) {
        const char16_t c = chave.at(i).unicode();
        if (c < u'0' || c > u'9')
            return 0;
        valor = valor * 10 + (c - u'0');
        if (valor > limite)
            return 0;
    }
    return int(negativo ? -valor : valor);
}

}

// Nós e enlaces chegam aos milhares: uma passada pelas chaves do item sai
// bem mais barata que uma busca por campo. O que não aparece fica com o
// padrão da struct, que é o mesmo da leitura.
No lerNo(const QJsonObject& item, bool ehObjeto)
{
    // Devices and drawn objects share this struct but not the source of their number: a device
    // takes codigo from "codigo", an object takes it from "id". In both cases chave comes from
    // "codigo". The flag must therefore match the list the item came from, or the number is read
    // from the wrong key.
    No n;
    n.ehObjeto = ehObjeto;
    bool temX = false;
    bool temY = false;
    for (auto it = item.constBegin(); it != item.constEnd(); ++it) {
        const QString k = it.key();
        const QJsonValueConstRef v = it.value();
        // Choosing by key length first leaves only a few text comparisons per key. A new field has
        // to go under the case equal to its exact length, for example 8 for "endereco"; under
        // another case it would never match and the field would silently keep its default.
        switch (k.size()) {
        case 1:
            if (k == L("x")) {
                // A null x does not count as a coordinate, but 0 does, so a node placed at the
                // origin is still told apart from one that was never placed.
                temX = !v.isNull();
                n.x = lerNumero(v, 0);
            } else if (k == L("y")) {
                temY = !v.isNull();
                n.y = lerNumero(v, 0);
            }
            break;
        case 2:
            if (ehObjeto && k == L("id"))
                n.codigo = lerInteiro(v, 0);
            break;
        case 3:
            if (k == L("cor"))
                n.cor = lerCor(v);
            else if (k == L("alt"))
                n.alt = lerInteiro(v, 0);
            break;
        case 4:
            if (k == L("nome"))
                n.nome = lerTexto(v);
            else if (k == L("tipo"))
                n.tipo = lerTexto(v);
            else if (k == L("larg"))
                n.larg = lerInteiro(v, 0);
            else if (k == L("rede"))
                n.rede = lerInteiro(v, 0);
            else if (k == L("sala"))
                n.sala = lerInteiro(v, 0);
            break;
        case 5:
            if (k == L("forma"))
                n.forma = lerTexto(v);
            break;
        case 6:
            if (k == L("codigo")) {
                n.chave = lerChave(v);
                if (!ehObjeto)
                    n.codigo = lerInteiro(v, 0);
            } else if (k == L("imagem")) {
                n.imagem = lerTexto(v);
            }
            break;
        case 8:
            if (k == L("endereco"))
                n.endereco = lerTexto(v);
            break;
        case 9:
            if (k == L("so_imagem"))
                n.so_imagem = lerFlag(v, false);
            break;
        case 10:
            if (k == L("monitorado"))
                n.monitorado = lerFlag(v, false);
            else if (k == L("imagem_pos"))
                n.imagem_pos = lerTexto(v);
            break;
        case 11:
            // Dispositivo sempre mostra o nome; só objetos escolhem.
            if (ehObjeto && k == L("exibir_nome"))
                n.exibir_nome = lerFlag(v, true);
            break;
        case 13:
            if (k == L("imagem_escala"))
                n.imagem_escala = lerInteiroOpcional(v, 100, 0);
            break;
        default:
            break;
        }
    }
    // Both coordinates are required, and this can only be decided after the loop because the keys
    // may come in either order. A node with x but a null y has no position, although n.x has been
    // filled in.
    n.temPosicao = temX && temY;
    return n;
}

Enlace lerEnlace(const QJsonObject& item)
{
    // Only the registered part of the link is filled here; the traffic and age fields keep their
    // -1 until lerEnlaceAoVivo or the state reply supplies them. The two ends go through lerChave,
    // the same conversion used for No::chave, so that a link and its nodes are written in the same
    // form.
    Enlace e;
    for (auto it = item.constBegin(); it != item.constEnd(); ++it) {
        const QString k = it.key();
        const QJsonValueConstRef v = it.value();
        switch (k.size()) {
        case 3:
            if (k == L("cor"))
                e.cor = lerCor(v);
            break;
        case 4:
            if (k == L("tipo"))
                e.tipo = lerTexto(v);
            break;
        case 6:
            if (k == L("codigo"))
                e.codigo = lerInteiro(v, 0);
            else if (k == L("origem"))
                e.origem = lerChave(v);
            break;
        case 7:
            if (k == L("destino"))
                e.destino = lerChave(v);
            else if (k == L("if_nome"))
                e.if_nome = lerTexto(v);
            break;
        case 9:
            if (k == L("monitorar"))
                e.monitorar = lerFlag(v, false);
            else if (k == L("if_indice"))
                e.if_indice = lerChave(v);
            break;
        case 14:
            if (k == L("if_dispositivo"))
                e.if_dispositivo = lerInteiro(v, 0);
            break;
        default:
            break;
        }
    }
    return e;
}

Rede lerRede(const QJsonObject& item)
{
    Rede r;
    r.codigo = lerInteiro(item.value(L("codigo")), 0);
    r.nome = lerTexto(item.value(L("nome")));
    r.cidade = lerTexto(item.value(L("cidade")));
    // Kept in a variable because it is used twice: a missing key comes back as undefined and a key
    // sent without a value as null, and both mean no position. A null y, by contrast, just goes
    // through the number reading with default 0.
    const QJsonValue x = item.value(L("x"));
    // Na rede só o x decide se há posição.
    r.temPosicao = !x.isUndefined() && !x.isNull();
    r.x = lerNumero(x, 0);
    r.y = lerNumero(item.value(L("y")), 0);
    r.larg = lerInteiro(item.value(L("larg")), 0);
    r.alt = lerInteiro(item.value(L("alt")), 0);
    r.cor = lerCor(item.value(L("cor")));
    r.glifo = lerTexto(item.value(L("glifo")));
    return r;
}

RedeConexao lerRedeConexao(const QJsonObject& item)
{
    RedeConexao c;
    c.codigo = lerInteiro(item.value(L("codigo")), 0);
    c.origem = lerInteiro(item.value(L("origem")), 0);
    c.destino = lerInteiro(item.value(L("destino")), 0);
    c.tipo = lerTexto(item.value(L("tipo")));
    return c;
}

Sala lerSala(const QJsonObject& item)
{
    Sala s;
    s.codigo = lerInteiro(item.value(L("codigo")), 0);
    s.nome = lerTexto(item.value(L("nome")));
    s.empresa = lerTexto(item.value(L("empresa")));
    s.cidade = lerTexto(item.value(L("cidade")));
    s.dispositivos = lerInteiro(item.value(L("dispositivos")), 0);
    return s;
}

PrefsMapa lerPrefsMapa(const QJsonObject& prefs)
{
    // The second argument of each reading is the default of that preference, so an empty object
    // gives a complete set of them: grid on, animation off, intensity and speed at 50. The two
    // thresholds are read in 64 bits, so they are not held to the range of an int.
    PrefsMapa p;
    p.fundo = lerTexto(prefs.value(L("fundo")));
    p.grade = lerFlag(prefs.value(L("grade")), true);
    p.animacao = lerFlag(prefs.value(L("animacao")), false);
    p.intensidade = lerInteiro(prefs.value(L("intensidade")), 50);
    p.velocidade = lerInteiro(prefs.value(L("velocidade")), 50);
    p.por_dados = lerFlag(prefs.value(L("por_dados")), false);
    p.limiar = lerInteiro64(prefs.value(L("limiar")), 1000000);
    p.banda_cheia = lerInteiro64(prefs.value(L("banda_cheia")), 100000000);
    return p;
}

QList<std::pair<QString, QString>> lerOpcoes(const QJsonObject& catalogos, const QString& chave)
{
    const QJsonArray lista = lerArray(catalogos.value(chave));
    QList<std::pair<QString, QString>> opcoes;
    reservar(opcoes, lista.size());
    for (const auto& v : lista) {
        // The catalogue may list plain texts or objects. A text serves as both label and value, so
        // "abc" becomes {"abc", "abc"}; an object gives its "rotulo" first and its "valor" second.
        // Callers depend on that order of the pair.
        if (v.isString()) {
            const QString s = v.toString();
            opcoes.append({s, s});
        } else {
            const QJsonObject o = v.toObject();
            opcoes.append({lerTexto(o.value(L("rotulo"))), lerTexto(o.value(L("valor")))});
        }
    }
    return opcoes;
}

Catalogos lerCatalogos(const QJsonObject& catalogos)
{
    // Each list is looked up under the key with the same name as its field. The result starts from
    // a new struct, so nothing of an earlier catalogue is mixed in.
    Catalogos c;
    c.tipos_enlace = lerOpcoes(catalogos, QStringLiteral("tipos_enlace"));
    c.formas_objeto = lerOpcoes(catalogos, QStringLiteral("formas_objeto"));
    c.tipos_dispositivo = lerOpcoes(catalogos, QStringLiteral("tipos_dispositivo"));
    c.metodos_monitoramento = lerOpcoes(catalogos, QStringLiteral("metodos_monitoramento"));
    c.snmp_versoes = lerOpcoes(catalogos, QStringLiteral("snmp_versoes"));
    c.tipos_enlace_rede = lerOpcoes(catalogos, QStringLiteral("tipos_enlace_rede"));
    c.glifos_rede = lerOpcoes(catalogos, QStringLiteral("glifos_rede"));
    c.imagens = lerOpcoes(catalogos, QStringLiteral("imagens"));
    c.posicoes_imagem = lerOpcoes(catalogos, QStringLiteral("posicoes_imagem"));
    // The colours are a bare list of texts with no label, which is why they do not go through
    // lerOpcoes.
    const QJsonArray cores = lerArray(catalogos.value(L("cores_mapa")));
    reservar(c.cores_mapa, cores.size());
    for (const auto& v : cores)
        c.cores_mapa.append(lerTexto(v));
    return c;
}

Estado lerEstado(const QJsonObject& item)
{
    Estado e;
    // A single state has no neighbours to share its status text with, so the null pointer makes
    // lerEstadoEm store the text directly. Going through the CBOR reader keeps one set of rules
    // for single and bulk reading.
    lerEstadoEm(QCborMap::fromJsonObject(item), e, nullptr);
    return e;
}

void lerEnlaceAoVivo(const QJsonObject& item, Enlace& enlace)
{
    // Changes only the three live fields of the link received; its ends, type, colour and
    // interface stay as they were.
    lerEnlaceAoVivoEm(QCborMap::fromJsonObject(item), enlace);
}

CodigoNome lerCodigoNome(const QJsonObject& item)
{
    CodigoNome c;
    c.codigo = lerInteiro(item.value(L("codigo")), 0);
    c.nome = lerTexto(item.value(L("nome")));
    return c;
}

Coleta lerColeta(const QJsonObject& item)
{
    // Lido da resposta, o que falta é 0: os padrões da struct são só para dispositivo novo.
    Coleta c;
    c.metodo = lerTexto(item.value(L("metodo")));
    c.snmp_versao = lerTexto(item.value(L("snmp_versao")));
    c.ssh_porta = lerInteiro(item.value(L("ssh_porta")), 0);
    c.acesso_ssh = lerFlag(item.value(L("acesso_ssh")), false);
    c.routeros_porta = lerInteiro(item.value(L("routeros_porta")), 0);
    c.routeros_ssl = lerFlag(item.value(L("routeros_ssl")), false);
    c.intervalo_seg = lerInteiro(item.value(L("intervalo_seg")), 0);
    return c;
}

Credenciais lerCredenciais(const QJsonObject& item)
{
    Credenciais c;
    c.usuario = lerTexto(item.value(L("usuario")));
    c.senha = lerTexto(item.value(L("senha")));
    c.comunidade_snmp = lerTexto(item.value(L("comunidade_snmp")));
    return c;
}

DispositivoCadastro lerDispositivoCadastro(const QJsonObject& item)
{
    // The nested parts are objects of their own in the reply, each passed through lerObjeto to its
    // own reader. Each of those readers starts from its own struct and defaults, so in estado a
    // missing measure stays -1, whereas in coleta a missing port becomes 0.
    DispositivoCadastro d;
    d.codigo = lerInteiro(item.value(L("codigo")), 0);
    d.nome = lerTexto(item.value(L("nome")));
    d.tipo = lerTexto(item.value(L("tipo")));
    d.tipo_rotulo = lerTexto(item.value(L("tipo_rotulo")));
    d.endereco = lerTexto(item.value(L("endereco")));
    d.descricao = lerTexto(item.value(L("descricao")));
    d.rede = lerCodigoNome(lerObjeto(item.value(L("rede"))));
    d.sala = lerCodigoNome(lerObjeto(item.value(L("sala"))));
    d.monitorado = lerFlag(item.value(L("monitorado")), false);
    d.coleta = lerColeta(lerObjeto(item.value(L("coleta"))));
    d.credenciais = lerCredenciais(lerObjeto(item.value(L("credenciais"))));
    d.estado = lerEstado(lerObjeto(item.value(L("estado"))));
    d.reconhecimento = lerTexto(item.value(L("reconhecimento")));
    d.memoria_ia = lerTexto(item.value(L("memoria_ia")));
    return d;
}

ItemPainel lerItemPainel(const QJsonObject& item)
{
    // Here the live values lie beside the registration fields instead of in a nested "estado".
    // They use the same helpers as lerEstadoEm, so -1 means no value in both places.
    ItemPainel i;
    i.codigo = lerInteiro(item.value(L("codigo")), 0);
    i.nome = lerTexto(item.value(L("nome")));
    i.tipo = lerTexto(item.value(L("tipo")));
    i.tipo_rotulo = lerTexto(item.value(L("tipo_rotulo")));
    i.endereco = lerTexto(item.value(L("endereco")));
    i.status = lerTexto(item.value(L("status")));
    i.cpu = numeroOuSemValor(item.value(L("cpu")));
    i.memoria = numeroOuSemValor(item.value(L("memoria")));
    i.idade_seg = idade(item.value(L("idade_seg")));
    return i;
}

QString textoQuando(const QJsonValue& idadeSeg)
{
    // Only a JSON number counts as an age. A missing key, a null and even a text such as "30" all
    // give the "never collected" wording.
    if (!idadeSeg.isDouble())
        return QCoreApplication::translate("ClienteApi", "nunca coletado");
    const int n = lerInteiro(idadeSeg, 0);
    // The integer divisions drop the remainder: 59 stays in seconds, 60 gives 1 min, 3599 gives 59
    // min and 7199 gives 1 h. The literals sit directly in the translate calls, under the context
    // "ClienteApi", because translations are looked up by that context and the exact source text.
    if (n < 60)
        return QCoreApplication::translate("ClienteApi", "há %1 s").arg(n);
    if (n < 3600)
        return QCoreApplication::translate("ClienteApi", "há %1 min").arg(n / 60);
    return QCoreApplication::translate("ClienteApi", "há %1 h").arg(n / 3600);
}

Alerta lerAlerta(const QJsonObject& item)
{
    Alerta a;
    a.dispositivo_codigo = lerInteiro(item.value(L("dispositivo_codigo")), 0);
    a.mensagem = lerTexto(item.value(L("mensagem")));
    const QString endereco = lerTexto(item.value(L("endereco")));
    const QString sala = lerTexto(item.value(L("sala")));
    // The separator appears only when both parts exist, so an alert with just an address or just a
    // room shows no dangling dot. With neither, the place is empty.
    if (!endereco.isEmpty() && !sala.isEmpty())
        a.local = endereco + QStringLiteral(" · ") + sala;
    else
        a.local = endereco.isEmpty() ? sala : endereco;
    a.severidade = lerTexto(item.value(L("severidade")));
    a.quando = textoQuando(item.value(L("idade_seg")));
    a.dispositivo = lerTexto(item.value(L("dispositivo")));
    return a;
}

SerieMetrica lerSerieMetrica(const QJsonObject& series, const QString& chave)
{
    SerieMetrica s;
    s.chave = chave;
    // A metric that is absent from the reply still yields a series carrying its key, with empty
    // lists, so the caller need not test for its presence.
    const QJsonObject o = lerObjeto(series.value(chave));
    const QJsonArray valores = lerArray(o.value(L("valores")));
    const QJsonArray tempos = lerArray(o.value(L("tempos")));
    // As duas listas andam juntas: o excesso de uma delas, no fim, cai.
    const qsizetype n = qMin(valores.size(), tempos.size());
    reservar(s.valores, n);
    reservar(s.tempos, n);
    // Index i must mean the same sample in both lists. With 5 values and 3 times, n is 3 and the
    // last two values are left out.
    for (qsizetype i = 0; i < n; ++i) {
        s.valores.append(lerNumero(valores.at(i), 0));
        s.tempos.append(lerNumero(tempos.at(i), 0));
    }
    // This count comes from the reply and is independent of n, so it may differ from the number of
    // samples stored above.
    s.brutos = lerInteiro(o.value(L("brutos")), 0);
    s.inicio = lerTexto(o.value(L("inicio")));
    s.fim = lerTexto(o.value(L("fim")));
    return s;
}

SerieMetrica lerSerieDePontos(const QJsonArray& pontos, const QString& chave)
{
    static const QString FORMATO = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    SerieMetrica s;
    s.chave = chave;
    reservar(s.valores, pontos.size());
    reservar(s.tempos, pontos.size());
    // Stays invalid until the first readable point, which then becomes second 0 of the series.
    // Points at 10:00:00, an unreadable hour and 10:05:00 give the times 0 and 300.
    QDateTime origem;
    for (const auto& v : pontos) {
        const QJsonObject p = v.toObject();
        const QString t = lerTexto(p.value(L("t")));
        const QDateTime quando = QDateTime::fromString(t, FORMATO);
        // Ponto com hora ilegível sai inteiro: nem valor nem tempo.
        if (!quando.isValid())
            continue;
        if (!origem.isValid()) {
            origem = quando;
            s.inicio = t;
        }
        // Times are seconds since the first readable point and follow the order of the array;
        // nothing is sorted here. For the same reason fim ends up as the text of the last readable
        // point in the list, not necessarily the latest hour.
        s.tempos.append(double(origem.secsTo(quando)));
        s.valores.append(lerNumero(p.value(L("v")), 0));
        s.fim = t;
    }
    // Nenhum ponto legível: volta à lista nula, igual à de uma série vazia.
    if (s.valores.isEmpty()) {
        s.valores = {};
        s.tempos = {};
    }
    // Counts the points that were kept, so those dropped for an unreadable hour are not included.
    s.brutos = int(s.valores.size());
    return s;
}

void lerRespostaMapa(const QJsonObject& resposta, Mapa& mapa, Catalogos& catalogos,
                     PrefsMapa& prefs)
{
    // Starting from an empty map makes the reply replace the old content; without it the appends
    // below would add the new nodes and links to those of the previous reading.
    mapa = Mapa();
    const QJsonObject m = lerObjeto(resposta.value(L("mapa")));

    const QJsonArray dispositivos = lerArray(m.value(L("dispositivos")));
    const QJsonArray objetos = lerArray(m.value(L("objetos")));
    // One reservation covers both groups, since devices and objects go into the same list, devices
    // first. The flag passed to lerNo is what still tells them apart afterwards.
    reservar(mapa.nos, dispositivos.size() + objetos.size());
    for (const auto& v : dispositivos)
        mapa.nos.append(lerNo(v.toObject(), false));
    for (const auto& v : objetos)
        mapa.nos.append(lerNo(v.toObject(), true));

    const QJsonArray conexoes = lerArray(m.value(L("conexoes")));
    reservar(mapa.enlaces, conexoes.size());
    for (const auto& v : conexoes)
        mapa.enlaces.append(lerEnlace(v.toObject()));

    const QJsonArray redes = lerArray(m.value(L("redes")));
    reservar(mapa.redes, redes.size());
    for (const auto& v : redes)
        mapa.redes.append(lerRede(v.toObject()));

    const QJsonArray redeConexoes = lerArray(m.value(L("redeConexoes")));
    reservar(mapa.redeConexoes, redeConexoes.size());
    for (const auto& v : redeConexoes)
        mapa.redeConexoes.append(lerRedeConexao(v.toObject()));

    // Rooms are read from the top level of the reply, beside "mapa", and not from inside it like
    // the other lists.
    const QJsonArray salas = lerArray(resposta.value(L("salas")));
    reservar(mapa.salas, salas.size());
    for (const auto& v : salas)
        mapa.salas.append(lerSala(v.toObject()));

    // Has to come after the five lists above are filled, because anything appended later would not
    // have been there when it ran.
    mapa.indexar();

    // What the operator may do is read from a separate object, and each permission that is missing
    // there defaults to false. The code sets are kept apart for devices and for objects.
    const QJsonObject operador = lerObjeto(resposta.value(L("operador_mapa")));
    mapa.criar = lerFlag(operador.value(L("criar")), false);
    mapa.excluir = lerFlag(operador.value(L("excluir")), false);
    mapa.protegidos = lerCodigos(lerArray(operador.value(L("protegidos"))));
    mapa.proprios = lerCodigos(lerArray(operador.value(L("proprios"))));
    mapa.criar_objeto = lerFlag(operador.value(L("criar_objeto")), false);
    mapa.objetos_proprios = lerCodigos(lerArray(operador.value(L("objetos_proprios"))));

    // Preferências só mudam quando a resposta traz alguma; catálogos sempre.
    const QJsonObject p = lerObjeto(resposta.value(L("prefs")));
    if (!p.isEmpty())
        prefs = lerPrefsMapa(p);
    catalogos = lerCatalogos(lerObjeto(resposta.value(L("catalogos"))));
}

void lerPrefsSalvas(const QJsonObject& resposta, PrefsMapa& prefs)
{
    // Ao salvar não há teste de vazio: sem "prefs", tudo volta ao padrão.
    prefs = lerPrefsMapa(lerObjeto(resposta.value(L("prefs"))));
}

void lerRespostaEstado(const QJsonObject& resposta, QHash<QString, Estado>& porNo,
                       QHash<int, Enlace>& porEnlace)
{
    // Both tables are emptied first, so a node or link that has left the reply does not keep its
    // last known state.
    porNo.clear();
    porEnlace.clear();
    const QCborMap dispositivos =
        QCborMap::fromJsonObject(lerObjeto(resposta.value(L("dispositivos"))));
    reservar(porNo, dispositivos.size());
    TextosRepetidos status;
    for (auto it = dispositivos.constBegin(); it != dispositivos.constEnd(); ++it) {
        Estado e;
        // An entry that is not an object turns into an empty map, and the node still gets an
        // entry, with the default state and its -1 values.
        lerEstadoEm(it.value().toMap(), e, &status);
        porNo.emplace(it.key().toString(), std::move(e));
    }

    const QCborMap enlaces = QCborMap::fromJsonObject(lerObjeto(resposta.value(L("enlaces"))));
    reservar(porEnlace, enlaces.size());
    for (auto it = enlaces.constBegin(); it != enlaces.constEnd(); ++it) {
        Enlace e;
        // The code comes from the key of the entry, not from a field inside it. Keys that are not
        // valid integers all become 0 and share one entry, where the last one read replaces the
        // others. These links carry only the code and the live values; the remaining fields are
        // defaults, to be taken from the map's own link.
        e.codigo = codigoDaChave(it.key().toString());
        lerEnlaceAoVivoEm(it.value().toMap(), e);
        // Copied out beforehand so that the key does not refer to a field of the very object being
        // moved into the table.
        const int codigo = e.codigo;
        porEnlace.emplace(codigo, std::move(e));
    }
}

QList<DispositivoCadastro> lerInventario(const QJsonObject& resposta)
{
    // The order of the reply is preserved, and each element yields exactly one entry: one that is
    // not an object becomes a registration full of defaults instead of shortening the list.
    const QJsonArray lista = lerArray(resposta.value(L("dispositivos")));
    QList<DispositivoCadastro> r;
    reservar(r, lista.size());
    for (const auto& v : lista)
        r.append(lerDispositivoCadastro(v.toObject()));
    return r;
}

QList<ItemPainel> lerPainel(const QJsonObject& resposta)
{
    const QJsonArray lista = lerArray(resposta.value(L("dispositivos")));
    QList<ItemPainel> r;
    reservar(r, lista.size());
    for (const auto& v : lista)
        r.append(lerItemPainel(v.toObject()));
    return r;
}

QList<Alerta> lerAlertas(const QJsonObject& resposta)
{
    const QJsonArray lista = lerArray(resposta.value(L("alertas")));
    QList<Alerta> r;
    reservar(r, lista.size());
    for (const auto& v : lista)
        r.append(lerAlerta(v.toObject()));
    return r;
}

SeriesDispositivo lerSeries(const QJsonObject& resposta, int dispositivo, int horas)
{
    // The device and the period are those given by the caller, not read back from the reply, so
    // the result can be matched to the request even when the reply is empty.
    SeriesDispositivo s;
    s.dispositivo = dispositivo;
    s.horas = horas;
    s.nome = lerTexto(lerObjeto(resposta.value(L("dispositivo"))).value(L("nome")));
    // The keys are matched exactly, capitals included, and are also stored in each series as its
    // chave.
    const QJsonObject series = lerObjeto(resposta.value(L("series")));
    s.cpu = lerSerieMetrica(series, QStringLiteral("CPU"));
    s.memoria = lerSerieMetrica(series, QStringLiteral("MEMORIA"));
    s.trafegoEntrada = lerSerieMetrica(series, QStringLiteral("TRAFEGO_ENTRADA"));
    s.trafegoSaida = lerSerieMetrica(series, QStringLiteral("TRAFEGO_SAIDA"));
    return s;
}

}
