#include "nucleo/ajustadordepopupdecombo.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace zarn {

namespace {

const char* const PROP_INSTALADO = "zarn_ajuste_popup_combo";
const char* const PROP_MODELO = "zarn_popup_modelo_ouvido";
const char* const PROP_PENDENTE = "zarn_ajuste_popup_pendente";

// O que o item desenhado pede além do texto: margens de cada lado e, com ícone,
// o lado do ícone mais o espaço até o texto. Medido no estilo da aplicação, com e
// sem a folha do tema (21 e 12 px), com folga para o arredondamento do texto.
constexpr int margensDoItem = 24;
constexpr int espacoAposIcone = 14;

void ajustarPopupDeCombo(QWidget* popup, QComboBox* combo, int tentativa);

// Largura do item mais largo, medida pelos textos e ícones. sizeHintForColumn
// não serve sob a folha da aplicação: responde a largura do próprio combo.
int larguraDosItens(const QComboBox* combo, const QAbstractItemView* vista)
{
    const QFontMetricsF metricas(vista->font());
    const int icone = combo->iconSize().width() + espacoAposIcone;
    double maior = 0;
    for (int i = 0; i < combo->count(); ++i) {
        double w = metricas.horizontalAdvance(combo->itemText(i));
        if (!combo->itemIcon(i).isNull())
            w += icone;
        maior = std::max(maior, w);
    }
    return static_cast<int>(std::ceil(maior)) + margensDoItem;
}

// Adia o ajuste para depois do próprio QComboBox posicionar a lista.
void agendarAjuste(QWidget* popup, QComboBox* combo, int tentativa)
{
    QPointer<QWidget> p(popup);
    QPointer<QComboBox> c(combo);
    QTimer::singleShot(0, [p, c, tentativa] {
        if (p && c)
            ajustarPopupDeCombo(p, c, tentativa);
    });
}

void ajustarPopupDeCombo(QWidget* popup, QComboBox* combo, int tentativa)
{
    if (!popup || !combo || !popup->isVisible())
        return;
    QAbstractItemView* vista = combo->view();
    if (!vista || !vista->viewport() || vista->window() != popup)
        return;
    if (combo->count() < 1)
        return;
    const int alturaLinha = vista->sizeHintForRow(0);
    if (alturaLinha <= 0)
        return;
    QScreen* tela = combo->screen();
    if (!tela)
        return;

    const QRect area = tela->availableGeometry();
    const QRect atual = popup->geometry();
    const int extraH = std::max(0, atual.height() - vista->viewport()->height());
    const int extraW = std::max(0, atual.width() - vista->viewport()->width());

    const int limiteH = std::max(static_cast<int>(0.62 * area.height()),
                                 std::min(3 * alturaLinha + extraH, area.height()));
    const int queridaH = std::min(combo->count() * alturaLinha + extraH, limiteH);
    const int itens = std::max(vista->sizeHintForColumn(0), larguraDosItens(combo, vista));
    const int queridaW = std::min(itens + extraW, area.width());

    // Só cresce: uma lista já maior que o necessário fica como está.
    const int novaH = std::max(queridaH, atual.height());
    const int novaW = std::max(queridaW, atual.width());
    if (novaH == atual.height() && novaW == atual.width())
        return;

    // Lista aberta para baixo (ou sobre o combo) cresce para baixo; aberta
    // acima do combo cresce para cima, mantendo a base encostada nele.
    const int topoCombo = combo->mapToGlobal(QPoint(0, 0)).y();
    const int baseAtual = atual.y() + atual.height();
    QRect r(atual.x(), atual.y(), novaW, novaH);
    if (baseAtual <= topoCombo + 2)
        r.moveTop(baseAtual - novaH);

    // Traz para dentro da tela sem encolher; topo e esquerda prevalecem.
    if (r.bottom() > area.bottom())
        r.translate(0, area.bottom() - r.bottom());
    if (r.top() < area.top())
        r.moveTop(area.top());
    if (r.right() > area.right())
        r.translate(area.right() - r.right(), 0);
    if (r.left() < area.left())
        r.moveLeft(area.left());

    popup->setGeometry(r);

    // O QComboBox e o estilo às vezes reajustam a lista logo depois; confere de novo.
    if (tentativa < 2)
        agendarAjuste(popup, combo, tentativa + 1);
}

}

AjustadorDePopupDeCombo::AjustadorDePopupDeCombo(QObject* pai)
    : QObject(pai)
{
}

bool AjustadorDePopupDeCombo::eventFilter(QObject* alvo, QEvent* evento)
{
    // Vê todos os eventos da aplicação: descarta pelo tipo antes de tudo.
    if (evento->type() != QEvent::Show || !alvo->isWidgetType())
        return QObject::eventFilter(alvo, evento);

    auto* popup = static_cast<QWidget*>(alvo);
    if (!popup->isWindow())
        return QObject::eventFilter(alvo, evento);
    auto* combo = qobject_cast<QComboBox*>(popup->parentWidget());
    if (!combo || !combo->view() || combo->view()->window() != popup)
        return QObject::eventFilter(alvo, evento);

    QAbstractItemModel* modelo = combo->model();
    if (modelo
        && popup->property(PROP_MODELO).value<QObject*>() != static_cast<QObject*>(modelo)) {
        popup->setProperty(PROP_MODELO, QVariant::fromValue(static_cast<QObject*>(modelo)));
        QPointer<QWidget> p(popup);
        QPointer<QComboBox> c(combo);
        // Uma rajada de mudanças gera um só ajuste.
        auto aoMudar = [p, c] {
            if (!p || !c || !p->isVisible() || p->property(PROP_PENDENTE).toBool())
                return;
            p->setProperty(PROP_PENDENTE, true);
            QTimer::singleShot(0, p, [p, c] {
                if (!p)
                    return;
                p->setProperty(PROP_PENDENTE, false);
                if (c)
                    ajustarPopupDeCombo(p, c, 0);
            });
        };
        connect(modelo, &QAbstractItemModel::rowsInserted, popup, aoMudar);
        connect(modelo, &QAbstractItemModel::rowsRemoved, popup, aoMudar);
        connect(modelo, &QAbstractItemModel::modelReset, popup, aoMudar);
        connect(modelo, &QAbstractItemModel::dataChanged, popup, aoMudar);
    }

    agendarAjuste(popup, combo, 0);
    return QObject::eventFilter(alvo, evento);
}

void instalarAjusteDePopupDeCombo()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || app->property(PROP_INSTALADO).toBool())
        return;
    app->setProperty(PROP_INSTALADO, true);
    app->installEventFilter(new AjustadorDePopupDeCombo(app));
}

}

// Roda assim que o objeto da aplicação nasce; ninguém instala nada por combo.
static void instalarAjusteNoInicio()
{
    zarn::instalarAjusteDePopupDeCombo();
}
Q_COREAPP_STARTUP_FUNCTION(instalarAjusteNoInicio)
