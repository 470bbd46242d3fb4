/*
 * Declares a dialog that works on its own copy of the map preferences and reports changes through
 * signals while it is open. The opener reads the rest through two getters, one for the preferences
 * and one for a count of writes. Widgets are held as plain pointers, while the theme, the
 * preferences and the timer are members by value.
 */
#pragma once
#include <QDialog>
#include <QJsonObject>
#include <QList>
#include <QTimer>
#include <functional>

#include "nucleo/prefsmapa.h"
#include "nucleo/tema.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QVBoxLayout;

namespace zarn {

class ClienteApi;
class CampoNumero;

// Preferências gráficas e de animação do mapa. Sem botão de salvar: cada
// mudança aparece no mapa pela prévia e vai ao servidor na hora.
class DialogoGraficosAnimacoes : public QDialog {
    Q_OBJECT
public:
    DialogoGraficosAnimacoes(ClienteApi* api, const Tema& tema, QWidget* parent = nullptr);

    // accept() and reject() both end in QDialog::done(), so this override sees either way of
    // closing.
    void done(int r) override;

    // Lidos por quem abriu, depois do laço modal.
    int gravacoesPendentes() const { return pendentes; }
    // Hands out a copy, so what the caller holds does not follow later changes to atual.
    PrefsMapa prefs() const { return atual; }

signals:
    // The type carries its namespace because moc records it as text, and string-based connections
    // compare that text.
    void previaPrefs(zarn::PrefsMapa prefs);
    void prefsMudaram();
    void modoPorDadosMudou(bool porDados);
    void animacaoMudou(bool ligada);

private:
    void montar();
    QWidget* montarBarra(const QString& titulo, int valor, const QString& textoMinimo, const QString& textoMaximo,
                         QSlider** barra, QLabel** rotuloValor);
    void marcarFundo();
    void aplicarHabilitados();
    void mudouBarra(bool intensidade, int valor);
    void gravarBarrasPendentes();
    void gravarBanda();
    void gravar(const QJsonObject& corpo, std::function<void()> aoFalhar);
    void mostrarErro(const QString& texto);
    void limparErro();
    void voltarAoGravado();

    ClienteApi* api = nullptr;
    Tema tema;
    PrefsMapa atual;
    QLabel* rotuloErro = nullptr;
    QList<QPushButton*> botoesFundo;
    QCheckBox* checkGrade = nullptr;
    QCheckBox* checkAnimacao = nullptr;
    QCheckBox* checkPorDados = nullptr;
    QSlider* barraIntensidade = nullptr;
    QLabel* valorIntensidade = nullptr;
    QSlider* barraVelocidade = nullptr;
    QLabel* valorVelocidade = nullptr;
    CampoNumero* campoLimiar = nullptr;
    QComboBox* unidadeLimiar = nullptr;
    CampoNumero* campoBanda = nullptr;
    QComboBox* unidadeBanda = nullptr;
    QWidget* linhaIntensidade = nullptr;
    QWidget* linhaVelocidade = nullptr;
    QWidget* linhaLimiar = nullptr;
    QWidget* linhaBanda = nullptr;
    // Being a member by value, the timer dies with the dialog and cannot fire after it.
    QTimer timerBarras;
    bool intensidadePendente = false;
    bool velocidadePendente = false;
    int pendentes = 0;
};

}
