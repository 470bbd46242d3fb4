/*
 * Holds the application's colour palettes and turns one of them into a Qt style sheet. A palette
 * is picked by its text name and is a plain value from then on; folhaDeEstilo writes its colours
 * into rule blocks and joins them into one string, which the caller has to apply. The system side
 * is separate: alinharAparenciaDoSistema changes link colours and, where Qt supports it, the
 * requested colour scheme, so a theme switch needs both. Rules of equal specificity are settled by
 * position, which makes the order of the blocks part of the result.
 */
#include "nucleo/tema.h"

#include "nucleo/ajustadordepopupdecombo.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPalette>
#include <QStyleHints>
#include <QtGlobal>

namespace zarn {

namespace {

// Shared starting point of the dark themes. It leaves nome unset, so each caller must fill it in;
// a colour changed here reaches every dark theme that does not override it.
Tema temaEscuroBase()
{
    Tema t;
    t.escuro = true;
    t.fundo = QColor("#0f172a");
    t.cartao = QColor("#1e293b");
    t.fundoAlternado = QColor("#172033");
    t.texto = QColor("#e2e8f0");
    t.textoSuave = QColor("#94a3b8");
    t.borda = QColor("#334155");
    t.bordaRealce = QColor("#475569");
    t.destaque = QColor("#3b82f6");
    t.textoDestaque = QColor("#ffffff");
    t.botao = QColor("#334155");
    t.perigo = QColor("#ef4444");
    t.sucesso = QColor("#22c55e");
    t.erro = QColor("#F87171");
    t.neutro = QColor("#94a3b8");
    t.enlaceCabo = QColor("#111827");
    t.enlaceOnline = QColor("#16a34a");
    t.enlaceOffline = QColor("#dc2626");
    t.semEstado = QColor("#6b7280");
    t.enlaceSemDado = QColor("#94a3b8");
    // This copies the value fundo has now, not a link to it: a variant that later changes fundo
    // has to assign fundoMapa again.
    t.fundoMapa = t.fundo;
    t.grade = QColor(0x94, 0xa3, 0xb8, 46);
    return t;
}

// Sempre "#rrggbb" em minúsculas: a folha nunca leva alfa nem nomes de cor.
QString hex(const QColor& c)
{
    // The grid colour, with alpha 46, would come out of here as solid #94a3b8, so translucent
    // colours need another route, as in corDeTextoDesabilitado.
    return c.name(QColor::HexRgb).toLower();
}

constexpr int LADO_SETA = 10;
// Also feeds the right padding of the fields, 20 + 4 = 24 px, so that the text does not run under
// the buttons.
constexpr int LARGURA_BOTAO_GIRO = 20;

QString setaAbaixo(bool escuro)
{
    return escuro ? QStringLiteral(":/icones/seta-combo-tema-escuro.svg")
                  : QStringLiteral(":/icones/seta-combo-tema-claro.svg");
}

QString setaAcima(bool escuro)
{
    return escuro ? QStringLiteral(":/icones/seta-acima-tema-escuro.svg")
                  : QStringLiteral(":/icones/seta-acima-tema-claro.svg");
}

// Campos de número, data e hora: com a caixa estilizada o Qt deixa de
// desenhar os botões e as setas nativos, então a folha desenha os dois
// botões (e a seta do calendário, igual à do combo).
QString folhaDosCamposGiratorios(const Tema& t)
{
    QString f;
    f += QStringLiteral(
        "QDoubleSpinBox, QDateTimeEdit { background: %1; color: %2; border: 1px solid %3; "
        "border-radius: 6px; padding: 6px; }\n")
             .arg(hex(t.cartao), hex(t.texto), hex(t.borda));
    // Must follow the rule with padding: 6px. Both selectors are single types and tie in
    // specificity, so the later one decides the right side.
    f += QStringLiteral("QAbstractSpinBox { padding-right: %1px; }\n").arg(LARGURA_BOTAO_GIRO + 4);
    // The number fills %1 first; the two-string arg then takes the lowest markers left, %2 and %3.
    // Swapping the two calls would put a colour in the width.
    f += QStringLiteral(
        "QAbstractSpinBox::up-button, QAbstractSpinBox::down-button { subcontrol-origin: border; "
        "width: %1px; background: %2; border-left: 1px solid %3; }\n")
             .arg(LARGURA_BOTAO_GIRO)
             .arg(hex(t.botao), hex(t.borda));
    f += QStringLiteral(
        "QAbstractSpinBox::up-button { subcontrol-position: top right; border-top-right-radius: 6px; "
        "border-bottom: 1px solid %1; }\n")
             .arg(hex(t.borda));
    f += QStringLiteral(
        "QAbstractSpinBox::down-button { subcontrol-position: bottom right; "
        "border-bottom-right-radius: 6px; }\n");
    f += QStringLiteral(
        "QAbstractSpinBox::up-button:hover, QAbstractSpinBox::down-button:hover { background: %1; }\n")
             .arg(hex(t.bordaRealce));
    f += QStringLiteral("QAbstractSpinBox::up-arrow { image: url(%1); width: %2px; height: %2px; }\n")
             .arg(setaAcima(t.escuro))
             .arg(LADO_SETA);
    f += QStringLiteral("QAbstractSpinBox::down-arrow { image: url(%1); width: %2px; height: %2px; }\n")
             .arg(setaAbaixo(t.escuro))
             .arg(LADO_SETA);
    // The :off state is the arrow of a field already at its limit in that direction; hiding the
    // image shows that the step is not available.
    f += QStringLiteral(
        "QAbstractSpinBox::up-arrow:disabled, QAbstractSpinBox::up-arrow:off, "
        "QAbstractSpinBox::down-arrow:disabled, QAbstractSpinBox::down-arrow:off { image: none; }\n");
    // Com o calendário a data vira uma caixa de lista: o mesmo botão do combo.
    f += QStringLiteral("QDateTimeEdit::drop-down { width: 22px; border: 0; }\n");
    // Date fields are not in the general list of disabled widgets in folhaDeEstilo, so their faded
    // text is set here.
    f += QStringLiteral("QDateTimeEdit:disabled { color: %1; }\n").arg(corDeTextoDesabilitado(t));
    return f;
}

// Menus (os de contexto do mapa inclusive) ficam sobre o cartão com uma borda
// que se vê contra qualquer fundo: nos escuros o texto secundário, porque a
// borda de realce quase some sobre o mapa.
QString folhaDosMenus(const Tema& t)
{
    const QColor& bordaMenu = t.escuro ? t.textoSuave : t.bordaRealce;
    QString f;
    f += QStringLiteral("QMenu { background: %1; color: %2; border: 1px solid %3; padding: 4px 0; }\n")
             .arg(hex(t.cartao), hex(t.texto), hex(bordaMenu));
    f += QStringLiteral("QMenu::item { background: transparent; padding: 5px 24px 5px 24px; }\n");
    f += QStringLiteral("QMenu::item:selected { background: %1; color: %2; }\n")
             .arg(hex(t.destaque), hex(t.textoDestaque));
    f += QStringLiteral("QMenu::separator { height: 1px; background: %1; margin: 4px 8px; }\n").arg(hex(t.borda));
    return f;
}

}

// Built from a default Tema, not from the dark base: a new colour field has to be set both here
// and in temaEscuroBase. It is also what porNome returns for an unknown name.
Tema Tema::claro()
{
    Tema t;
    t.nome = QStringLiteral("claro");
    t.escuro = false;
    t.fundo = QColor("#f3f4f6");
    t.cartao = QColor("#ffffff");
    t.fundoAlternado = QColor("#f9fafb");
    t.texto = QColor("#1f2937");
    t.textoSuave = QColor("#6b7280");
    t.borda = QColor("#e5e7eb");
    t.bordaRealce = QColor("#d1d5db");
    t.destaque = QColor("#1d4ed8");
    t.textoDestaque = QColor("#ffffff");
    t.botao = QColor("#e5e7eb");
    t.perigo = QColor("#b91c1c");
    t.sucesso = QColor("#16a34a");
    t.erro = QColor("#dc2626");
    t.neutro = QColor("#6b7280");
    t.enlaceCabo = QColor("#111827");
    t.enlaceOnline = QColor("#16a34a");
    t.enlaceOffline = QColor("#dc2626");
    t.semEstado = QColor("#6b7280");
    t.enlaceSemDado = QColor("#94a3b8");
    t.fundoMapa = t.fundo;
    t.grade = QColor(0x94, 0xa3, 0xb8, 46);
    return t;
}

Tema Tema::escuroPadrao()
{
    Tema t = temaEscuroBase();
    t.nome = QStringLiteral("escuro");
    return t;
}

// Overrides only surfaces, borders and buttons; text, accent, state and grid colours stay those of
// the dark base.
Tema Tema::escuroOled()
{
    Tema t = temaEscuroBase();
    t.nome = QStringLiteral("escuro-oled");
    t.fundo = QColor("#000000");
    t.cartao = QColor("#0b0b0d");
    t.fundoAlternado = QColor("#111114");
    t.borda = QColor("#26262b");
    t.bordaRealce = QColor("#3a3a42");
    t.botao = QColor("#1c1c22");
    // Without this the map would keep the base's #0f172a while the rest of the window turns
    // #000000.
    t.fundoMapa = t.fundo;
    return t;
}

// Besides the surfaces it swaps the accent for a lighter blue, which also reaches selections,
// checked buttons and links.
Tema Tema::noturnoAzul()
{
    Tema t = temaEscuroBase();
    t.nome = QStringLiteral("noturno-azul");
    t.fundo = QColor("#0b1220");
    t.cartao = QColor("#131c31");
    t.fundoAlternado = QColor("#0f1729");
    t.borda = QColor("#24314c");
    t.bordaRealce = QColor("#33436a");
    t.destaque = QColor("#60a5fa");
    t.botao = QColor("#24314c");
    t.fundoMapa = t.fundo;
    return t;
}

// The comparison is exact and case-sensitive, and nothing is reported on a miss: "Escuro" gives
// the light theme.
Tema Tema::porNome(const QString& nome)
{
    if (nome == QLatin1String("escuro-oled"))
        return escuroOled();
    if (nome == QLatin1String("escuro"))
        return escuroPadrao();
    if (nome == QLatin1String("noturno-azul"))
        return noturnoAzul();
    return claro();
}

// Pairs of identifier and translated label. Each identifier must match the one porNome compares;
// one listed here without a branch there would silently select the light theme. Labels are
// translated at call time, so a language change needs a new call.
QList<QPair<QString, QString>> Tema::disponiveis()
{
    return {
        {QStringLiteral("claro"), QCoreApplication::translate("zarn::Tema", "Claro")},
        {QStringLiteral("escuro"), QCoreApplication::translate("zarn::Tema", "Escuro")},
        {QStringLiteral("escuro-oled"), QCoreApplication::translate("zarn::Tema", "Escuro (OLED)")},
        {QStringLiteral("noturno-azul"), QCoreApplication::translate("zarn::Tema", "Noturno azul")},
    };
}

QString Tema::folhaDeEstilo() const
{
    // Já roda como rotina de início da aplicação; aqui só garante (não repete).
    instalarAjusteDePopupDeCombo();

    // Already style sheet text with its alpha, so it goes into the rules without passing through
    // hex.
    const QString desab = corDeTextoDesabilitado(*this);

    // O indicador nativo desmarcado some sob a folha (no claro fica branco
    // sobre branco, nos escuros quase preto): todo tema desenha o seu, com
    // borda no texto secundário e a marca branca sobre o destaque.
    const QString indicadores = QStringLiteral(
        "QCheckBox::indicator, QRadioButton::indicator { width: 13px; height: 13px; "
        "border: 1px solid %1; background: %2; }\n"
        "QCheckBox::indicator { border-radius: 3px; }\n"
        "QRadioButton::indicator { border-radius: 7px; }\n"
        "QCheckBox::indicator:checked, QRadioButton::indicator:checked { "
        "background: %3; border-color: %3; }\n"
        "QCheckBox::indicator:checked { image: url(%5); }\n"
        "QRadioButton::indicator:checked { image: url(%6); }\n"
        "QCheckBox::indicator:disabled, QRadioButton::indicator:disabled { "
        "border-color: %4; }\n")
        .arg(hex(textoSuave), hex(cartao), hex(destaque), hex(bordaRealce),
             QStringLiteral(":/icones/marca-caixa.svg"), QStringLiteral(":/icones/marca-radio.svg"));

    // The id selector outranks the plain QPushButton:checked and :disabled rules, so both states
    // are repeated here. Otherwise a checked or disabled danger button would keep the look of its
    // normal state; the 2px border is what marks the checked one.
    const QString perigoBloco = QStringLiteral(
        "QPushButton#perigo { background: %1; color: #ffffff; border-color: %1; "
        "font-weight: 600; }\n"
        "QPushButton#perigo:checked { background: %1; color: #ffffff; "
        "border: 2px solid %2; }\n"
        "QPushButton#perigo:disabled { background: %3; color: %4; border-color: %5; }\n")
        .arg(hex(perigo), hex(texto), hex(botao), desab, hex(borda));

    QString principal;
    // Comes before the other type rules because QWidget matches its subclasses too and ties with
    // selectors such as QLineEdit; placed later, it would repaint those fields with the window
    // background.
    principal += QStringLiteral("QWidget { background: %1; color: %2; }\n")
                     .arg(hex(fundo), hex(texto));
    // The :disabled state raises the specificity, so these colours hold even though the plain
    // rules for the same widgets come further down.
    principal += QStringLiteral(
        "QLabel:disabled, QCheckBox:disabled, QRadioButton:disabled, QPushButton:disabled, "
        "QComboBox:disabled, QSpinBox:disabled, QDoubleSpinBox:disabled, QLineEdit:disabled, "
        "QTextEdit:disabled { color: %1; }\n").arg(desab);
    principal += folhaDosMenus(*this);
    // One fixed grey for all themes. Being after the :selected rule of folhaDosMenus, with which
    // it ties, it keeps the text grey when a disabled item is highlighted.
    principal += QStringLiteral("QMenu::item:disabled { color: #9ca3af; }\n");
    principal += QStringLiteral(
        "QFrame#cartao { background: %1; border: 1px solid %2; border-radius: 10px; }\n")
                     .arg(hex(cartao), hex(borda));
    principal += QStringLiteral("QLabel#titulo { font-size: 16pt; font-weight: 600; }\n");
    // Matched by object name: criarPaginaProvisoria sets "suave" on its label to get this colour.
    // Renaming it on one side only loses the style without any error.
    principal += QStringLiteral("QLabel#suave { color: %1; }\n").arg(hex(textoSuave));
    principal += QStringLiteral(
        "QLineEdit, QComboBox, QSpinBox, QTextEdit { background: %1; color: %2; "
        "border: 1px solid %3; border-radius: 6px; padding: 6px; }\n")
                     .arg(hex(cartao), hex(texto), hex(borda));
    principal += QStringLiteral(
        "QComboBox QAbstractItemView { background: %1; color: %2; border: 1px solid %3; "
        "border-radius: 6px; padding: 4px; selection-background-color: %4; "
        "selection-color: %5; outline: none; }\n")
                     .arg(hex(cartao), hex(texto), hex(borda), hex(destaque), hex(textoDestaque));
    principal += QStringLiteral(
        "QComboBox QAbstractItemView::item { min-height: 24px; padding: 2px 8px; }\n");
    principal += QStringLiteral("QComboBox::drop-down { width: 22px; border: 0; }\n");
    // Com a área da seta estilizada o Qt não desenha a seta nativa: sem esta
    // imagem o combo parece um campo de texto.
    principal += QStringLiteral("QComboBox::down-arrow { image: url(%1); width: %2px; height: %2px; }\n")
                     .arg(setaAbaixo(escuro))
                     .arg(LADO_SETA);
    // Has to stay after the block that gives QSpinBox its 6px padding, or that block would cancel
    // the wider right padding reserved for the buttons.
    principal += folhaDosCamposGiratorios(*this);
    principal += QStringLiteral(
        "QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 8px; "
        "padding: 7px 14px; }\n")
                     .arg(hex(botao), hex(texto), hex(borda));
    principal += QStringLiteral("QPushButton:hover { border-color: %1; }\n").arg(hex(bordaRealce));
    // Desabilitado sai do fundo dos botões para o das linhas alternadas: o
    // texto apagado sozinho não bastava para ver a diferença.
    principal += QStringLiteral("QPushButton:disabled { background: %1; border-color: %2; }\n")
                     .arg(hex(fundoAlternado), hex(borda));
    principal += QStringLiteral(
        "QPushButton#primario { background: %1; color: %2; border-color: %1; "
        "font-weight: 600; }\n")
                     .arg(hex(destaque), hex(textoDestaque));
    // Ties with :hover in specificity, so coming later lets a checked button keep the accent
    // border under the cursor.
    principal += QStringLiteral(
        "QPushButton:checked { background: %1; color: %2; border-color: %1; }\n")
                     .arg(hex(destaque), hex(textoDestaque));
    principal += QStringLiteral(
        "QHeaderView::section { background: %1; color: %2; border: 0; "
        "border-bottom: 1px solid %3; padding: 6px; }\n")
                     .arg(hex(fundoAlternado), hex(textoSuave), hex(borda));
    // The alternate colour shows only in views that have alternating rows turned on.
    principal += QStringLiteral(
        "QTableWidget, QTreeWidget, QTableView, QTreeView { background: %1; "
        "gridline-color: %2; alternate-background-color: %3; }\n")
                     .arg(hex(cartao), hex(borda), hex(fundoAlternado));
    principal += QStringLiteral("QStatusBar { color: %1; }\n").arg(hex(textoSuave));
    principal += QStringLiteral(
        "QToolBar { background: %1; border-bottom: 1px solid %2; spacing: 6px; }\n")
                     .arg(hex(cartao), hex(borda));

    // The first two blocks can precede the general rules: one styles indicator subcontrols, the
    // other wins by its object name.
    return indicadores + perigoBloco + principal;
}

QColor Tema::cor(PapelCor papel) const
{
    // With no default branch, compilers that check enum switches can point out a role added
    // without a case; the return after the switch covers values outside the enum.
    switch (papel) {
    case PapelCor::Fundo: return fundo;
    case PapelCor::Cartao: return cartao;
    case PapelCor::FundoAlternado: return fundoAlternado;
    case PapelCor::Texto: return texto;
    case PapelCor::TextoSuave: return textoSuave;
    case PapelCor::Borda: return borda;
    case PapelCor::Destaque: return destaque;
    case PapelCor::Sucesso: return sucesso;
    case PapelCor::Erro: return erro;
    case PapelCor::Neutro: return neutro;
    // The warning colour has no field in Tema, so a new theme gets one of these two by its escuro
    // flag alone.
    case PapelCor::Aviso: return QColor(escuro ? QStringLiteral("#eab308") : QStringLiteral("#ca8a04"));
    }
    return texto;
}

// Secondary text colour at 45% opacity, so it fades towards whatever lies behind it. In the light
// theme #6b7280 becomes rgba(107,114,128,0.45).
QString corDeTextoDesabilitado(const Tema& tema)
{
    const QColor& s = tema.textoSuave;
    return QStringLiteral("rgba(%1,%2,%3,0.45)").arg(s.red()).arg(s.green()).arg(s.blue());
}

void alinharAparenciaDoSistema(const Tema& tema)
{
    // Os links de texto rico pegam a cor da paleta da aplicação ao montar o
    // texto; o azul escuro padrão some nos temas escuros. Vale o destaque.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // Starts from the current palette so that only the two link roles change; a fresh QPalette
        // would drop the other colours in use.
        QPalette paleta = QGuiApplication::palette();
        paleta.setColor(QPalette::Link, tema.destaque);
        paleta.setColor(QPalette::LinkVisited, tema.destaque);
        QGuiApplication::setPalette(paleta);
    }
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // The cast gives null when there is no application or only a console one, and the request is
    // then skipped. Every dark variant asks for the same Dark scheme.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        app->styleHints()->setColorScheme(tema.escuro ? Qt::ColorScheme::Dark
                                                      : Qt::ColorScheme::Light);
#else
    // Este Qt não permite pedir o esquema de cores à plataforma.
    Q_UNUSED(tema);
#endif
}

}
