/*
 * Describes the form fields of a map object and converts between them and the JSON the object is
 * stored as. The full form comes from camposObjeto and is then filled by preencherCamposObjeto,
 * which finds the fields by position. The quick form comes from camposObjetoRapido, and
 * ajustarCorpoObjetoRapido turns its single size value and a map point into width, height and
 * corner position. Both forms take their colours from paletaMapa.
 */
#include "cadastros/camposobjeto.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <cmath>

#include "cadastros/formulariodispositivo.h"
#include "nucleo/mapa.h"

namespace zarn {

// Exists only in the quick form: ajustarCorpoObjetoRapido reads it and removes it from the body.
const QString CHAVE_ESCALA_OBJETO = QStringLiteral("escala");

namespace {

using L = QLatin1String;

constexpr int TAMANHO_MIN = 24;
constexpr int TAMANHO_MAX = 600;
constexpr double PROPORCAO_RETANGULO = 0.64;
constexpr int ESCALA_PADRAO = 35;

QString tr(const char* texto)
{
    return QCoreApplication::translate("TelaCadastros", texto);
}

// The comparison is exact and case-sensitive; any other shape, including an empty one, counts as a
// rectangle.
bool formaQuadrada(const QString& forma)
{
    return forma == L("CIRCULO") || forma == L("QUADRADO");
}

// Arredonda para o inteiro mais próximo, meio para cima.
int arredondar(double v)
{
    return int(std::floor(v + 0.5));
}

}

QSize tamanhoPadraoDaForma(const QString& forma)
{
    return formaQuadrada(forma) ? QSize(90, 90) : QSize(130, 80);
}

// Never returns an empty list, which the constFirst calls below depend on.
QStringList paletaMapa(const Catalogos& catalogos)
{
    if (!catalogos.cores_mapa.isEmpty())
        return catalogos.cores_mapa;
    return {QStringLiteral("#1d4ed8"), QStringLiteral("#0891b2"), QStringLiteral("#16a34a"), QStringLiteral("#65a30d"),
            QStringLiteral("#ca8a04"), QStringLiteral("#ea580c"), QStringLiteral("#7c3aed"), QStringLiteral("#db2777"),
            QStringLiteral("#475569"), QStringLiteral("#0f172a")};
}

// The order of this list is a contract: the adjustments below and preencherCamposObjeto address
// fields by index, so inserting or moving one means renumbering both. formaAtual only affects the
// default sizes quoted in the labels.
QList<CampoForm> camposObjeto(const ListaEscolhas& formas, const ListaEscolhas& redes, const Catalogos& catalogos,
                              const QString& formaAtual)
{
    const QSize padrao = tamanhoPadraoDaForma(formaAtual);
    QList<CampoForm> c{
        CampoForm::texto(QStringLiteral("nome"), tr("Nome do objeto"), true, 80),
        CampoForm::booleano(QStringLiteral("exibir_nome"), tr("Exibir nome no mapa")),
        CampoForm::escolha(QStringLiteral("rede"), tr("Rede (define em qual vista do mapa ele aparece)"), redes,
                           false),
        CampoForm::escolha(QStringLiteral("forma"), tr("Forma"), formas, true),
        CampoForm::cor(QStringLiteral("cor"), tr("Cor no mapa")),
        CampoForm::inteiroOpcional(QStringLiteral("larg"),
                                   tr("Largura (px, vazio = padrão da forma: %1)").arg(padrao.width()), TAMANHO_MIN,
                                   TAMANHO_MAX),
        CampoForm::inteiroOpcional(QStringLiteral("alt"),
                                   tr("Altura (px, vazio = padrão da forma: %1)").arg(padrao.height()), TAMANHO_MIN,
                                   TAMANHO_MAX),
        CampoForm::escolha(QStringLiteral("imagem"), tr("Ícone"), catalogos.imagens, false),
        CampoForm::booleano(QStringLiteral("so_imagem"),
                            tr("Mostrar apenas a imagem (sem a forma colorida) — exige um ícone")),
        CampoForm::escolha(QStringLiteral("imagem_pos"), tr("Posição do ícone"), catalogos.posicoes_imagem, false),
        CampoForm::inteiro(QStringLiteral("imagem_escala"), tr("Tamanho do ícone (%)"), false, 20, 200),
        CampoForm::inteiroOpcional(QStringLiteral("x"), tr("Posição X no mapa (vazio = o mapa posiciona)"), 0,
                                   LIMITE_COORDENADA_MAPA),
        CampoForm::inteiroOpcional(QStringLiteral("y"), tr("Posição Y no mapa (vazio = o mapa posiciona)"), 0,
                                   LIMITE_COORDENADA_MAPA),
        CampoForm::longo(QStringLiteral("descricao"), tr("Descrição"), 0),
    };
    c[1].ajuda = tr("Desmarcado, o mapa desenha só o objeto (sem texto algum) — o nome continua servindo para "
                    "achá-lo nesta lista.");
    c[2].textoNenhum = tr("(nenhuma — só no grupo “Sem rede” do mapa)");
    c[2].ajuda = tr("Sem rede, o objeto não aparece junto dos seus dispositivos: ele fica no grupo “Sem rede”, uma "
                    "vista separada do mapa. Escolha a rede em que você trabalha.");
    c[4].valor = paletaMapa(catalogos).constFirst();
    c[4].ajuda = tr("Tons de vermelho são recusados: o vermelho é reservado para “offline” nos dispositivos.");
    c[7].textoNenhum = tr("(nenhum)");
    // Obrigatória só para a lista não ter a opção vazia.
    c[9].obrigatorio = true;
    return c;
}

// Has its own order and fewer fields, so preencherCamposObjeto must not be used on this list.
QList<CampoForm> camposObjetoRapido(const ListaEscolhas& formas, const Catalogos& catalogos)
{
    const QStringList paleta = paletaMapa(catalogos);
    QList<CampoForm> c{
        CampoForm::texto(QStringLiteral("nome"), tr("Nome"), false, 80),
        CampoForm::booleano(QStringLiteral("exibir_nome"), tr("Exibir nome no mapa")),
        CampoForm::escolha(QStringLiteral("forma"), tr("Forma"), formas, true),
        CampoForm::escala(CHAVE_ESCALA_OBJETO, tr("Tamanho")),
        CampoForm::paleta(QStringLiteral("cor"), tr("Cor"), paleta),
    };
    c[0].ajuda = tr("Ex.: Rack 1, Datacenter, Poste 12");
    c[1].valor = true;
    c[2].valor = QStringLiteral("RETANGULO");
    c[2].semAsterisco = true;
    c[3].valor = ESCALA_PADRAO;
    c[4].valor = paleta.constFirst();
    return c;
}

// The point (x, y) is the centre of the new object, while the body stores its top left corner. For
// a rectangle at scale 35 and point (1000, 500): width 24 + 0.35 * 576 = 225.6, rounded to 226;
// height 0.64 * 226 = 144.64, rounded to 145; corner (887, 428).
void ajustarCorpoObjetoRapido(QJsonObject& corpo, int x, int y, int rede)
{
    // A missing or non-numeric scale reads as 0 and gives the smallest size.
    const int e = qBound(0, corpo.value(CHAVE_ESCALA_OBJETO).toInt(), 100);
    const int larg = arredondar(TAMANHO_MIN + e / 100.0 * (TAMANHO_MAX - TAMANHO_MIN));
    int alt = larg;
    if (!formaQuadrada(corpo.value(L("forma")).toString())) {
        alt = arredondar(PROPORCAO_RETANGULO * larg);
        // Small rectangles would fall below the minimum height: at scale 0 the width is 24 and the
        // height would be 15, so it becomes 24.
        if (alt < 25)
            alt = TAMANHO_MIN;
    }
    corpo.remove(CHAVE_ESCALA_OBJETO);
    corpo.insert(QStringLiteral("larg"), larg);
    corpo.insert(QStringLiteral("alt"), alt);
    // Near the edge the clamp wins over centring: x = 50 with width 226 gives -63, stored as 0.
    corpo.insert(QStringLiteral("x"), qBound(0, arredondar(x - larg / 2.0), LIMITE_COORDENADA_MAPA));
    corpo.insert(QStringLiteral("y"), qBound(0, arredondar(y - alt / 2.0), LIMITE_COORDENADA_MAPA));
    // Without a positive network code the key is not written here. The code goes as text, the form
    // in which an Escolha returns its value.
    if (rede > 0)
        corpo.insert(QStringLiteral("rede"), QString::number(rede));
}

// Expects the list built by camposObjeto, with all its 14 fields in order. Colour and network are
// handled apart because they need checking or a different source key.
void preencherCamposObjeto(QList<CampoForm>& c, const QJsonObject& o)
{
    static const QRegularExpression corHex(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    const std::pair<int, const char*> diretos[] = {{0, "nome"},       {1, "exibir_nome"}, {3, "forma"},
                                                   {5, "larg"},       {6, "alt"},         {7, "imagem"},
                                                   {8, "so_imagem"},  {9, "imagem_pos"},  {10, "imagem_escala"},
                                                   {11, "x"},         {12, "y"},          {13, "descricao"}};
    // A key absent from the object becomes Null, replacing any value the field already had.
    for (const auto& [i, chave] : diretos)
        c[i].valor = o.value(QLatin1String(chave)).isUndefined() ? QJsonValue() : o.value(QLatin1String(chave));
    const QString cor = o.value(L("cor")).toString();
    // Anything but # and six hex digits, such as "#fff" or a missing colour, leaves the palette's
    // first colour already set by camposObjeto.
    if (corHex.match(cor).hasMatch())
        c[4].valor = cor;
    const int rede = o.value(L("rede_codigo")).toInt();
    // An absent code also reads as 0 and selects the empty option.
    if (rede < 1) {
        c[2].valor = QString();
    } else {
        // The object carries the network's code in "rede_codigo" and its display name in "rede";
        // the field's value is the code, and the name serves as the option's text.
        garantirOpcao(c[2], QString::number(rede), o.value(L("rede")).toString());
        c[2].valor = QString::number(rede);
    }
}

}
